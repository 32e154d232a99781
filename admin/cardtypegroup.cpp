#include "cardtypegroup.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

CardTypeGroup::CardTypeGroup(CommandHost &host, QWidget *parent)
    : QGroupBox(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("gbCardType"));
    setTitle(QStringLiteral("Card type"));
    auto *layout = new QVBoxLayout(this);
    auto *pcCardType = new QTabWidget(this);
    pcCardType->setObjectName(QStringLiteral("pcCardType"));
    for (const auto &[name, caption] :
        { std::pair { "tsCardTypeM1", "M1" }, std::pair { "tsCardTypeLF", "125K" }, std::pair { "tsCardTypeUHF", "UHF" } }) {
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        pcCardType->addTab(page, QString::fromLatin1(caption));
    }
    layout->addWidget(pcCardType);
}

} // namespace q3l

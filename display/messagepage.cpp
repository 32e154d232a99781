#include "messagepage.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

MessagePage::MessagePage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsMessage"), parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(content());
    auto *pcMessage = new QTabWidget(content());
    pcMessage->setObjectName(QStringLiteral("pcMessage"));
    for (const auto &[name, caption] : { std::pair { "tsMessageTitle", "Title" }, std::pair { "tsMessageShow", "Message" },
             std::pair { "tsMessageStatus", "Status" }, std::pair { "tsMessageAction", "Action" } }) {
        auto *inner = new QWidget;
        inner->setObjectName(QString::fromLatin1(name));
        new QVBoxLayout(inner);
        pcMessage->addTab(inner, QString::fromLatin1(caption));
    }
    layout->addWidget(pcMessage);
}

} // namespace q3l

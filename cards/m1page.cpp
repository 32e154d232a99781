#include "m1page.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

M1Page::M1Page(CommandHost &host, QWidget *ntagPage, QWidget *parent)
    : Page(QStringLiteral("tsM1"), parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(content());
    auto *pcM1 = new QTabWidget(content());
    pcM1->setObjectName(QStringLiteral("pcM1"));
    for (const auto &[name, caption] : { std::pair { "tsM1Auto", "Mifare" }, std::pair { "tsCPU", "CPU Card" } }) {
        auto *inner = new QWidget;
        inner->setObjectName(QString::fromLatin1(name));
        new QVBoxLayout(inner);
        pcM1->addTab(inner, QString::fromLatin1(caption));
    }
    pcM1->addTab(ntagPage, QStringLiteral("NFC/NTAG/UltraLight"));
    for (const auto &[name, caption] : { std::pair { "tsAPDU", "APDU" }, std::pair { "tsDesfire", "Desfire" } }) {
        auto *inner = new QWidget;
        inner->setObjectName(QString::fromLatin1(name));
        new QVBoxLayout(inner);
        pcM1->addTab(inner, QString::fromLatin1(caption));
    }
    layout->addWidget(pcM1);
}

} // namespace q3l

#include "firmwarepage.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

FirmwarePage::FirmwarePage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsFirmware"), parent)
    , m_host(host)
{
    auto *firmwareLayout = new QVBoxLayout(content());
    auto *gbFirmware = makeGroup(content(), QStringLiteral("gbFirmware"), QStringLiteral("Firmware upgrade"));
    auto *fwLayout = new QGridLayout(gbFirmware);
    auto *pnFile = makePanel(gbFirmware, QStringLiteral("pnFile"), palette().color(QPalette::Base), Qt::black);
    auto *chkHiSpeed = makeCheck(gbFirmware, QStringLiteral("chkHiSpeed"), QStringLiteral("Hi Speed"));
    auto *panel1 = makePanel(gbFirmware, QStringLiteral("Panel1"), palette().color(QPalette::Window), Qt::black);
    panel1->setText(QStringLiteral("Program"));
    panel1->installEventFilter(this);
    auto *pbProgram = new QProgressBar(gbFirmware);
    pbProgram->setObjectName(QStringLiteral("pbProgram"));
    pbProgram->installEventFilter(this);
    fwLayout->addWidget(pnFile, 0, 0, 1, 2);
    fwLayout->addWidget(chkHiSpeed, 1, 0);
    fwLayout->addWidget(panel1, 2, 0);
    fwLayout->addWidget(pbProgram, 2, 1);
    firmwareLayout->addWidget(gbFirmware);
    auto *gbFontDownload = makeGroup(content(), QStringLiteral("gbFontDownload"), QStringLiteral("Font upload"));
    new QVBoxLayout(gbFontDownload);
    firmwareLayout->addWidget(gbFontDownload);
    firmwareLayout->addStretch(1);
}

void FirmwarePage::showFirmwareFileName(const QString &name)
{
    if (auto *pnFile = findChild<QLabel *>(QStringLiteral("pnFile")))
        pnFile->setText(name);
}

bool FirmwarePage::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on "Program" or its progress bar brings the Command page back.
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched->objectName() == QLatin1String("Panel1") || watched->objectName() == QLatin1String("pbProgram")))
        m_host.Panel1DblClick();
    return Page::eventFilter(watched, event);
}

} // namespace q3l

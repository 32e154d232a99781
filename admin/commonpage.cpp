#include "commonpage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

CommonPage::CommonPage(CommandHost &host, QWidget *autoSendGroup, QWidget *displaySetGroup, QWidget *parent)
    : Page(QStringLiteral("tsCommon"), parent)
    , m_host(host)
{
    auto *grid = new QGridLayout(content());

    auto *gbID = makeGroup(content(), QStringLiteral("gbID"), QStringLiteral("Device ID"));
    auto *idLayout = new QHBoxLayout(gbID);
    idLayout->addWidget(makeEdit(gbID, QStringLiteral("edSetID"), QStringLiteral("1"), 5));
    idLayout->addStretch(1);

    auto *gbDeviceName = makeGroup(content(), QStringLiteral("gbDeviceName"), QStringLiteral("Device name"));
    auto *nameLayout = new QHBoxLayout(gbDeviceName);
    nameLayout->addWidget(makeEdit(gbDeviceName, QStringLiteral("edDeviceName"), QStringLiteral("READER"), 12));
    nameLayout->addWidget(makeLabel(gbDeviceName, QStringLiteral("lblMax12Char"), QStringLiteral("(Max 12 Char)")));
    nameLayout->addStretch(1);

    // Serial number and PID/CID are shown and read, never written.
    auto *gbFactory = makeGroup(content(), QStringLiteral("gbFactory"), QStringLiteral("S/N PID/CID"));
    auto *factory = new QGridLayout(gbFactory);
    factory->addWidget(makeLabel(gbFactory, QStringLiteral("lblSnSet"), QStringLiteral("S/N:")), 0, 0);
    factory->addWidget(makeEdit(gbFactory, QStringLiteral("edSnSet"), QStringLiteral("00000000"), 8), 0, 1);
    factory->addWidget(makeLabel(gbFactory, QStringLiteral("lblPidCidSet"), QStringLiteral("PID/CID:")), 1, 0);
    factory->addWidget(makeEdit(gbFactory, QStringLiteral("edPidCidSet"), QStringLiteral("00000000"), 8), 1, 1);
    auto *btnSetSN = makeButton(gbFactory, QStringLiteral("btnSetSN"), QStringLiteral("Set S/N PID/CID"));
    auto *chkSnInc = makeCheck(gbFactory, QStringLiteral("chkSnInc"), QStringLiteral("Inc"));
    auto *chkSetSNRead = makeCheck(gbFactory, QStringLiteral("chkSetSNRead"), QStringLiteral("Read"));
    factory->addWidget(btnSetSN, 2, 0);
    factory->addWidget(chkSnInc, 2, 1);
    factory->addWidget(chkSetSNRead, 2, 2);

    autoSendGroup->setParent(content());
    displaySetGroup->setParent(content());

    grid->addWidget(gbID, 0, 0);
    grid->addWidget(gbDeviceName, 1, 0);
    grid->addWidget(gbFactory, 0, 1, 2, 1);
    grid->addWidget(autoSendGroup, 2, 0, 1, 2);
    grid->addWidget(displaySetGroup, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
}

} // namespace q3l

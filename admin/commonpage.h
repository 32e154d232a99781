#pragma once

#include <QCoroTask>

#include "widgets.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace q3l {

class CommandHost;

// The "Common" page: reboot and factory default, the reader's line, device ID, device name,
// serial number and PID/CID, memory chips; it also shows the auto-send and display-language
// groups.
class CommonPage : public Page
{
    Q_OBJECT
public:
    // autoSendGroup and displaySetGroup: groups of other parts of the tool shown on this page.
    CommonPage(CommandHost &host, QWidget *autoSendGroup, QWidget *displaySetGroup, QWidget *parent = nullptr);

    QCoro::Task<> btnSetRebootClick();
    QCoro::Task<> btnSetFactoryClick();
    QCoro::Task<> btnSetBaudrateClick();
    void btnComm115200Click();
    void btnComm19200Click();
    void btnComm9600Click();
    QCoro::Task<> btnSetIDClick();
    void btnIdAddClick();
    void btnIdDecClick();
    QCoro::Task<> btnSetDeviceNameClick();
    QCoro::Task<> btnGetDeviceNameClick();
    void btnDefDeviceNameClick();
    QCoro::Task<> btnGetSNClick();
    QCoro::Task<> btnMemoryClick();

private:
    void buildUtility(QWidget *parent);
    void buildComm(QWidget *parent);
    void buildId(QWidget *parent);
    void buildDeviceName(QWidget *parent);
    void buildFactory(QWidget *parent);
    QCoro::Task<> runSystemAction(int action);

    CommandHost &m_host;
    QGroupBox *gbUtility = nullptr;

    QGroupBox *gbCOMM = nullptr;
    QComboBox *cmbSetBaud = nullptr;
    QComboBox *cmbSetParity = nullptr;

    QGroupBox *gbID = nullptr;
    QLineEdit *edSetID = nullptr;

    QGroupBox *gbDeviceName = nullptr;
    QLineEdit *edDeviceName = nullptr;

    QGroupBox *gbFactory = nullptr;
    QLineEdit *edSnSet = nullptr;
    QLineEdit *edPidCidSet = nullptr;
};

} // namespace q3l

#pragma once

#include <QCoroTask>

#include "widgets.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace q3l {

class CommandHost;
struct SecondPortSettings;

// The "COMM" page: the reader's communication key and its second serial port.
class CommPage : public Page
{
    Q_OBJECT
public:
    explicit CommPage(CommandHost &host, QWidget *parent = nullptr);

    QCoro::Task<> btnSetAESClick();
    void btnClearAESClick();
    QCoro::Task<> btnSetComm2Click();
    QCoro::Task<> btnGetComm2Click();
    void btn9600Comm2Click();
    void btn18200Comm2Click(); // the "19200,E,8,1" preset
    void btn115200Comm2Click();

private:
    void buildCommKey(QWidget *parent);
    void buildSecondPort(QWidget *parent);
    // The key the reader has from the factory, as the settings give it.
    QString defaultCommKey() const;
    // Shows a reply; the success text (empty: "Command ok.").
    QString showSecondPort(const SecondPortSettings &settings);

    CommandHost &m_host;
    QGroupBox *gbGuestLevel = nullptr;
    QRadioButton *rbEncNone = nullptr;
    QRadioButton *rbEncAES = nullptr;
    QLineEdit *edAESKey = nullptr;
    QLabel *lblAESKey = nullptr;

    QGroupBox *gbComm2 = nullptr;
    QComboBox *cmbSetComm2 = nullptr;
    QComboBox *cmbSetBaud2 = nullptr;
    QComboBox *cmbSetParity2 = nullptr;
};

} // namespace q3l

#pragma once

#include <QCoroTask>

#include "widgets.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace q3l {

class CommandHost;
struct NfcMode;

// The "NFC Phone" page: NFC phone mode and NDEF data.
class NfcPhonePage : public Page
{
    Q_OBJECT
public:
    explicit NfcPhonePage(CommandHost &host, QWidget *parent = nullptr);
    void retranslate() override;

    QCoro::Task<> btnNFCSetClick();
    QCoro::Task<> btnNFCGetClick();
    QCoro::Task<> btnNFCReadClick();
    // A click into the SID key box shows the key again after a "Get" masked it.
    void edSIDKeyClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildModeGroup(QWidget *parent);
    void buildNdefGroup(QWidget *parent);
    void showNfcMode(const NfcMode &mode);

    CommandHost &m_host;
    QComboBox *cmbNFCMode = nullptr;
    QLineEdit *edNFCSiteId = nullptr;
    QLineEdit *edNFCSidKey = nullptr;
    QComboBox *cmbNFCErrMsg = nullptr;
    QComboBox *cmdNfcAuto = nullptr;
    QLabel *lblNfcAuto = nullptr;
    QCheckBox *chkNfcPolling = nullptr;
    QLineEdit *edNFCBlock = nullptr;
    QLineEdit *edNFCRead = nullptr;
    QLineEdit *edNFCReadAscii = nullptr;
};

} // namespace q3l

#pragma once

#include <array>

#include <QCoroTask>

#include "widgets.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace q3l {

class CommandHost;
struct FieldError;
struct MessageMode;
struct OutputInterface;
struct CardReadView;

// The "Action" page: LED/buzzer mode, reader actions, and the groups that card type,
// interface and card test fill.
class ReaderPage : public Page
{
    Q_OBJECT
public:
    // cardTypeGroup: the "Card type" group, placed in the right column.
    ReaderPage(CommandHost &host, QWidget *cardTypeGroup, QWidget *parent = nullptr);

    QCoro::Task<> btnGetMessageModeClick();
    QCoro::Task<> btnSetMessageModeClick();
    QCoro::Task<> btnActLEDClick();
    QCoro::Task<> btnActCMDClick();
    QCoro::Task<> btnSetInterfaceClick();
    QCoro::Task<> btnGetInterfaceClick();
    // Starts the card polling loop, or asks the running one to stop.
    QCoro::Task<> btnAutoReadClick();

    // The polling loop runs (until its final wrapper has closed the link).
    bool readActive() const { return m_readActive; }
    void retranslate() override;

private:
    void buildLedMode(QWidget *parent);
    void buildReaderAction(QWidget *parent);
    void buildInterface(QWidget *parent);
    void buildCardTest(QWidget *parent);
    void showMessageMode(const MessageMode &mode);
    void showInterface(const OutputInterface &setting);
    void paintReadPanels(const QColor &colour);
    void showCardRead(const CardReadView &view);
    quint8 cardOutputs() const;
    // Disables (or enables again) what could start other traffic while the loop runs.
    void lockForRead(bool locked);

    CommandHost &m_host;
    QGroupBox *gbLedMode = nullptr;
    QComboBox *cmbMessageLed = nullptr;
    QCheckBox *chkActiveLed = nullptr;
    QCheckBox *chkMute = nullptr;
    QLineEdit *edMessageLedDelay = nullptr;
    QLineEdit *edMessageBeepDelay = nullptr;

    QGroupBox *gbReaderAction = nullptr;
    QCheckBox *chkActBEEP = nullptr;
    QCheckBox *chkActLEDG = nullptr;
    QCheckBox *chkActLEDR = nullptr;
    QCheckBox *chkActLEDB = nullptr;
    QCheckBox *chkActBELL = nullptr;
    QLineEdit *edActTime = nullptr;
    QComboBox *cmbActionCmd = nullptr;

    QGroupBox *gbInterface = nullptr;
    QComboBox *cmbInterface = nullptr;
    QComboBox *cmbWieBits = nullptr;
    QComboBox *cmbRS485Bits = nullptr;
    QCheckBox *chkRUID = nullptr;
    QCheckBox *chkCDEC = nullptr;
    QComboBox *cmbWieDI = nullptr;

    QGroupBox *gbCardTest = nullptr;
    QLineEdit *edReadDelay = nullptr;
    QComboBox *cmbReadAction = nullptr;
    QLabel *pnReadType = nullptr;
    QLabel *pnReadFlag = nullptr;
    QLabel *pnReadDI = nullptr;
    QLabel *pnReadID = nullptr;
    std::array<QCheckBox *, 4> chkCardDo {};
    QPushButton *btnAutoRead = nullptr;

    // The reading flag, cleared by a second press; the loop ends at its next check.
    bool m_reading = false;
    // From the start press to the end of the final wrapper.
    bool m_readActive = false;
};

} // namespace q3l

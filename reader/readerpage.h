#pragma once

#include <QCoroTask>

#include "widgets.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace q3l {

class CommandHost;
struct FieldError;
struct MessageMode;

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

private:
    void buildLedMode(QWidget *parent);
    void buildReaderAction(QWidget *parent);
    void showMessageMode(const MessageMode &mode);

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
};

} // namespace q3l

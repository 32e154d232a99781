#pragma once

#include <functional>

#include <QCoroTask>
#include <QDateTime>

#include "clockdisplay.h"
#include "commandhost.h"
#include "widgets.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QTimer;

namespace q3l {

struct KeypadSettings;

// The "KEY/LCD" page: keypad, clock and display settings.
class KeyLcdPage : public Page
{
    Q_OBJECT
public:
    // Where the clock timer reads the workstation's local time; tests put a fixed time here.
    using ClockSource = std::function<QDateTime()>;
    static void setClockSource(ClockSource source);

    explicit KeyLcdPage(CommandHost &host, QWidget *parent = nullptr);

    QCoro::Task<> btnSetKeypadClick();
    QCoro::Task<> btnGetKeypadClick();
    // Reads the local time into ClockStamp and the "Current" box (every second, and at start).
    void tmrClockTimer();
    QCoro::Task<> btnSetClockClick();
    QCoro::Task<> btnGetClockClick();
    // true when the command ended in success (the language presets report a failed step).
    QCoro::Task<bool> btnSetDisplayClick();
    QCoro::Task<> btnGeDisplayClick();

    const ClockStamp &clockStamp() const { return m_clockStamp; }

private:
    QGroupBox *buildKeypad(QWidget *parent);
    QGroupBox *buildClock(QWidget *parent);
    QGroupBox *buildDisplay(QWidget *parent);
    void showKeypad(const KeypadSettings &settings);
    void showDisplay(const DisplaySettings &settings);
    // Checks that write a reply (of "Set" and "Get" alike) into the controls.
    ReplyCheck keypadReply();
    ReplyCheck clockReply();
    ReplyCheck displayReply();

    CommandHost &m_host;
    ClockStamp m_clockStamp;

    QLineEdit *edKeyNumber = nullptr;
    QComboBox *cmbKeyMode = nullptr;
    QLineEdit *edStatusNumber = nullptr;
    QLineEdit *edStatusDelay = nullptr;
    QLineEdit *edTouchLevel = nullptr;
    QComboBox *cmdCallMode = nullptr;
    QLineEdit *edBackDelay = nullptr;
    QLineEdit *edBackON = nullptr;
    QLineEdit *edBackOFF = nullptr;
    QCheckBox *chkS2Mode = nullptr;
    QLineEdit *edPinErrorTime = nullptr;
    QLineEdit *edPinErrorDelay = nullptr;
    QCheckBox *chkPinErrorAlarm = nullptr;

    QTimer *tmrClock = nullptr;
    QLineEdit *edClock = nullptr;
    QLineEdit *edGetClock = nullptr;

    QComboBox *cmbLanguage = nullptr;
    QComboBox *cmbEncode = nullptr;
    QComboBox *cmbDateMode = nullptr;
    QComboBox *cmbHourMode = nullptr;
    QComboBox *cmbShowMode = nullptr;
    QComboBox *cmbUidType = nullptr;
    QCheckBox *chkShowClock = nullptr;
    QCheckBox *chkShowUid = nullptr;
    QCheckBox *chkShowRUid = nullptr;
    QCheckBox *chkShowScroll = nullptr;
    QCheckBox *chkShowCenter = nullptr;
    QCheckBox *chkShowStatus = nullptr;
    QLineEdit *edShowDelay = nullptr;
    QLineEdit *edLcdBackON = nullptr;
    QLineEdit *edLcdBackOFF = nullptr;
};

} // namespace q3l

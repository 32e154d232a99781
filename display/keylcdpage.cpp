/*
 * Builds the KEY/LCD page from three group boxes (keypad, clock and display) and ties their Set
 * and Get buttons to reader commands through runCommand. Each Set reads its boxes with a
 * FieldReader and sends nothing if any field is refused; otherwise it encodes the settings and
 * sends them. Each Get sends the same command code with an empty payload. Set and Get share one
 * reply check per group, which decodes the reply and writes it back into the controls. A
 * one-second timer keeps m_clockStamp and the "Current" box on the local time, and the clock's Set
 * sends that stamp rather than taking a new reading.
 */
#include "keylcdpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "commandhost.h"
#include "keypad.h"

namespace q3l {

namespace {

// A box for a number: as wide as its longest entry, not wider.
QLineEdit *numberBox(QWidget *parent, const QString &name, const QString &text, int maxChars)
{
    QLineEdit *edit = makeEdit(parent, name, text, maxChars);
    // The maximum is pinned to the minimum width that makeEdit gave the box, so the grid cannot
    // stretch it.
    edit->setMaximumWidth(edit->minimumWidth());
    return edit;
}

// A function-local static, created on first use and shared by every page; setClockSource swaps it
// for all of them at once.
KeyLcdPage::ClockSource &clockSource()
{
    static KeyLcdPage::ClockSource source = [] { return QDateTime::currentDateTime(); };
    return source;
}

QComboBox *makeList(QWidget *parent, const QString &name, const QStringList &items, int current)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    list->setCurrentIndex(current);
    return list;
}

void hideAll(std::initializer_list<QWidget *> widgets)
{
    for (QWidget *w : widgets)
        w->setVisible(false);
}

} // namespace

void KeyLcdPage::setClockSource(ClockSource source)
{
    // An empty function brings back the local-time default, so the timer never calls an empty
    // std::function, which would throw std::bad_function_call.
    clockSource() = source ? std::move(source) : ClockSource([] { return QDateTime::currentDateTime(); });
}

KeyLcdPage::KeyLcdPage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsKeyLcd"), parent)
    , m_host(host)
{
    // The keypad sits top-aligned in the left column, and clock and display are stacked in the
    // right one. The column stretch splits the width 2:3, and row 1, which holds nothing, takes up
    // any extra height.
    auto *grid = new QGridLayout(content());
    auto *right = new QVBoxLayout;
    grid->addWidget(buildKeypad(content()), 0, 0, Qt::AlignTop);
    grid->addLayout(right, 0, 1);
    right->addWidget(buildClock(content()));
    right->addWidget(buildDisplay(content()));
    right->addStretch(1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    grid->setRowStretch(1, 1);

    // The clock runs from the start; the first reading is taken at once, so that "Set" never
    // sends an empty stamp.
    tmrClock = new QTimer(this);
    // The timer is a child of the page, so it stops and is deleted with the page.
    tmrClock->setObjectName(QStringLiteral("tmrClock"));
    tmrClock->setInterval(1000);
    connect(tmrClock, &QTimer::timeout, this, &KeyLcdPage::tmrClockTimer);
    tmrClock->start();
    // The first timeout only comes after 1000 ms, so the first reading is taken directly here.
    tmrClockTimer();
}

QGroupBox *KeyLcdPage::buildKeypad(QWidget *parent)
{
    auto *gbKeypad = makeGroup(parent, QStringLiteral("gbKeypad"), QStringLiteral("Keypad"));
    auto *layout = new QGridLayout(gbKeypad);

    // The last argument is the longest entry in characters: two digits for the key number here,
    // three for the backlight time below.
    edKeyNumber = numberBox(gbKeypad, QStringLiteral("edKeyNumber"), QStringLiteral("0"), 2);
    cmbKeyMode = makeList(gbKeypad, QStringLiteral("cmbKeyMode"),
        { QStringLiteral("No Parity 4 Bits"), QStringLiteral("With Parity"), QStringLiteral("UID mode"), QStringLiteral("Disable"),
            QStringLiteral("No Parity 8 Bits") },
        0);
    edStatusNumber = numberBox(gbKeypad, QStringLiteral("edStatusNumber"), QStringLiteral("0"), 1);
    edStatusDelay = numberBox(gbKeypad, QStringLiteral("edStatusDelay"), QStringLiteral("5"), 2);
    edTouchLevel = numberBox(gbKeypad, QStringLiteral("edTouchLevel"), QStringLiteral("5"), 2);
    // Despite its prefix, cmdCallMode is a drop-down list like cmbKeyMode.
    cmdCallMode = makeList(gbKeypad, QStringLiteral("cmdCallMode"), { QStringLiteral("CALL"), QStringLiteral("DI2") }, 0);
    edBackDelay = numberBox(gbKeypad, QStringLiteral("edBackDelay"), QStringLiteral("10"), 3);
    edBackON = numberBox(gbKeypad, QStringLiteral("edBackON"), QStringLiteral("20"), 2);
    edBackOFF = numberBox(gbKeypad, QStringLiteral("edBackOFF"), QStringLiteral("5"), 2);
    chkS2Mode = makeCheck(gbKeypad, QStringLiteral("chkS2Mode"), QStringLiteral("Temp"), false);

    auto *lblStatusNumber = makeLabel(gbKeypad, QStringLiteral("lblStatusNumber"), QStringLiteral("Status Number:"));
    auto *lblStatusDelay = makeLabel(gbKeypad, QStringLiteral("lblStatusDelay"), QStringLiteral("Status Delay:"));
    auto *lblStatusDelaySec = makeLabel(gbKeypad, QStringLiteral("lblStatusDelaySec"), QStringLiteral("Sec"));
    // Each row's last widget is added with row++, which moves the following widgets to the next
    // row.
    int row = 0;
    layout->addWidget(makeLabel(gbKeypad, QStringLiteral("lblKeyNumber"), QStringLiteral("Key Number:")), row, 0);
    layout->addWidget(edKeyNumber, row++, 1);
    layout->addWidget(makeLabel(gbKeypad, QStringLiteral("lblKeyMode"), QStringLiteral("Key Mode:")), row, 0);
    layout->addWidget(cmbKeyMode, row++, 1, 1, 2);
    layout->addWidget(lblStatusNumber, row, 0);
    layout->addWidget(edStatusNumber, row++, 1);
    layout->addWidget(lblStatusDelay, row, 0);
    layout->addWidget(edStatusDelay, row, 1);
    layout->addWidget(lblStatusDelaySec, row++, 2);
    layout->addWidget(makeLabel(gbKeypad, QStringLiteral("lblTouchLevel"), QStringLiteral("Touch Level:")), row, 0);
    layout->addWidget(edTouchLevel, row++, 1);
    layout->addWidget(makeLabel(gbKeypad, QStringLiteral("lblCallMode"), QStringLiteral("Call Mode:")), row, 0);
    layout->addWidget(cmdCallMode, row++, 1, 1, 2);
    layout->addWidget(makeLabel(gbKeypad, QStringLiteral("lblBackDelay"), QStringLiteral("Backlight Time:")), row, 0);
    layout->addWidget(edBackDelay, row, 1);
    layout->addWidget(makeLabel(gbKeypad, QStringLiteral("lblBackDelaySec"), QStringLiteral("Sec")), row++, 2);
    layout->addWidget(makeLabel(gbKeypad, QStringLiteral("lblBackON"), QStringLiteral("Backlight ON:")), row, 0);
    layout->addWidget(edBackON, row++, 1);
    layout->addWidget(makeLabel(gbKeypad, QStringLiteral("lblBackOFF"), QStringLiteral("Backlight OFF:")), row, 0);
    layout->addWidget(edBackOFF, row++, 1);
    layout->addWidget(chkS2Mode, row++, 0, 1, 3);

    // The PIN-error alarm is not shown; its values still travel with every "Set".
    auto *gbPinError = makeGroup(gbKeypad, QStringLiteral("gbPinError"), QStringLiteral("PIN Error"));
    auto *pin = new QGridLayout(gbPinError);
    edPinErrorTime = numberBox(gbPinError, QStringLiteral("edPinErrorTime"), QStringLiteral("5"), 2);
    edPinErrorDelay = numberBox(gbPinError, QStringLiteral("edPinErrorDelay"), QStringLiteral("30"), 2);
    chkPinErrorAlarm = makeCheck(gbPinError, QStringLiteral("chkPinErrorAlarm"), QStringLiteral("PIN Error Alarm"), false);
    pin->addWidget(makeLabel(gbPinError, QStringLiteral("lblPinErrorTime"), QStringLiteral("Error number:")), 0, 0);
    pin->addWidget(edPinErrorTime, 0, 1);
    pin->addWidget(makeLabel(gbPinError, QStringLiteral("lblPinErrorDelay"), QStringLiteral("Err delay:")), 1, 0);
    pin->addWidget(edPinErrorDelay, 1, 1);
    pin->addWidget(makeLabel(gbPinError, QStringLiteral("lblPinErrorSec"), QStringLiteral("Sec")), 1, 2);
    pin->addWidget(chkPinErrorAlarm, 2, 0, 1, 3);
    layout->addWidget(gbPinError, row++, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    auto *btnSet = makeButton(gbKeypad, QStringLiteral("btnSetKeypad"), QStringLiteral("Set"));
    auto *btnGet = makeButton(gbKeypad, QStringLiteral("btnGetKeypad"), QStringLiteral("Get"));
    buttons->addStretch(1);
    buttons->addWidget(btnSet);
    buttons->addWidget(btnGet);
    layout->addLayout(buttons, row++, 0, 1, 3);
    layout->setColumnStretch(2, 1);

    // Hidden widgets still exist. btnSetKeypadClick reads them and showKeypad fills them, so their
    // defaults are sent until a Get replaces them.
    hideAll({ lblStatusNumber, edStatusNumber, lblStatusDelay, edStatusDelay, lblStatusDelaySec, chkS2Mode, gbPinError });

    // The lambda drops the task returned by the handler; its results show up only through the
    // reply check and the host.
    connect(btnSet, &QPushButton::clicked, this, [this] { btnSetKeypadClick(); });
    connect(btnGet, &QPushButton::clicked, this, [this] { btnGetKeypadClick(); });
    return gbKeypad;
}

QGroupBox *KeyLcdPage::buildClock(QWidget *parent)
{
    auto *gbClock = makeGroup(parent, QStringLiteral("gbClock"), QStringLiteral("Clock"));
    auto *layout = new QGridLayout(gbClock);
    // Both boxes are read-only: tmrClockTimer fills edClock, and clockReply fills edGetClock.
    edClock = makeReadOnlyEdit(gbClock, QStringLiteral("edClock"));
    edGetClock = makeReadOnlyEdit(gbClock, QStringLiteral("edGetClock"));
    auto *btnSet = makeButton(gbClock, QStringLiteral("btnSetClock"), QStringLiteral("Set"));
    auto *btnGet = makeButton(gbClock, QStringLiteral("btnGetClock"), QStringLiteral("Get"));
    layout->addWidget(makeLabel(gbClock, QStringLiteral("lblCurrentClock"), QStringLiteral("Current :")), 0, 0);
    layout->addWidget(edClock, 0, 1);
    layout->addWidget(btnSet, 0, 2);
    layout->addWidget(makeLabel(gbClock, QStringLiteral("lblDeviceClock"), QStringLiteral("Device :")), 1, 0);
    layout->addWidget(edGetClock, 1, 1);
    layout->addWidget(btnGet, 1, 2);
    layout->setColumnStretch(1, 1);
    connect(btnSet, &QPushButton::clicked, this, [this] { btnSetClockClick(); });
    connect(btnGet, &QPushButton::clicked, this, [this] { btnGetClockClick(); });
    return gbClock;
}

QGroupBox *KeyLcdPage::buildDisplay(QWidget *parent)
{
    auto *gbDisplay = makeGroup(parent, QStringLiteral("gbDisplay"), QStringLiteral("Display"));
    auto *layout = new QGridLayout(gbDisplay);

    cmbLanguage = makeList(gbDisplay, QStringLiteral("cmbLanguage"),
        { QStringLiteral("English"), QStringLiteral("Traditional Chinese"), QStringLiteral("Simplified Chinese") }, 0);
    // The encoding list starts on index 1 (BIG5), not on its first entry.
    cmbEncode = makeList(
        gbDisplay, QStringLiteral("cmbEncode"), { QStringLiteral("UNICODE"), QStringLiteral("BIG5"), QStringLiteral("GB2312") }, 1);
    cmbDateMode = makeList(gbDisplay, QStringLiteral("cmbDateMode"),
        { QStringLiteral("YYYY/MM/DD"), QStringLiteral("DD/MM/YYYY"), QStringLiteral("MM/DD/YYYY") }, 0);
    cmbHourMode = makeList(gbDisplay, QStringLiteral("cmbHourMode"), { QStringLiteral("24H"), QStringLiteral("12H") }, 0);
    cmbShowMode = makeList(gbDisplay, QStringLiteral("cmbShowMode"),
        { QStringLiteral("Auto"), QStringLiteral("Mode#1"), QStringLiteral("Mode#2"), QStringLiteral("Show Status") }, 0);
    cmbUidType = makeList(gbDisplay, QStringLiteral("cmbUidType"),
        { QStringLiteral("16H"), QStringLiteral("8H"), QStringLiteral("5D+5D"), QStringLiteral("10D"), QStringLiteral("8D") }, 0);
    chkShowClock = makeCheck(gbDisplay, QStringLiteral("chkShowClock"), QStringLiteral("Clock"), true);
    chkShowUid = makeCheck(gbDisplay, QStringLiteral("chkShowUid"), QStringLiteral("UID"), true);
    chkShowRUid = makeCheck(gbDisplay, QStringLiteral("chkShowRUid"), QStringLiteral("R-UID"), false);
    chkShowScroll = makeCheck(gbDisplay, QStringLiteral("chkShowScroll"), QStringLiteral("Show scroll"), false);
    chkShowCenter = makeCheck(gbDisplay, QStringLiteral("chkShowCenter"), QStringLiteral("Show center"), false);
    chkShowStatus = makeCheck(gbDisplay, QStringLiteral("chkShowStatus"), QStringLiteral("Status"), false);
    edShowDelay = numberBox(gbDisplay, QStringLiteral("edShowDelay"), QStringLiteral("30"), 3);
    edLcdBackON = numberBox(gbDisplay, QStringLiteral("edLcdBackON"), QStringLiteral("20"), 2);
    edLcdBackOFF = numberBox(gbDisplay, QStringLiteral("edLcdBackOFF"), QStringLiteral("5"), 2);

    layout->addWidget(makeLabel(gbDisplay, QStringLiteral("lblLanguage"), QStringLiteral("Language:")), 0, 0);
    layout->addWidget(cmbLanguage, 0, 1);
    layout->addWidget(makeLabel(gbDisplay, QStringLiteral("lblEncode"), QStringLiteral("Encode:")), 0, 2);
    layout->addWidget(cmbEncode, 0, 3);
    layout->addWidget(makeLabel(gbDisplay, QStringLiteral("lblDateMode"), QStringLiteral("Date Mode:")), 1, 0);
    layout->addWidget(cmbDateMode, 1, 1);
    layout->addWidget(makeLabel(gbDisplay, QStringLiteral("lblHourMode"), QStringLiteral("Hour Mode:")), 1, 2);
    layout->addWidget(cmbHourMode, 1, 3);
    layout->addWidget(makeLabel(gbDisplay, QStringLiteral("lblShowMode"), QStringLiteral("Show Mode:")), 2, 0);
    layout->addWidget(cmbShowMode, 2, 1);
    layout->addWidget(makeLabel(gbDisplay, QStringLiteral("lblUidType"), QStringLiteral("UID Type:")), 2, 2);
    layout->addWidget(cmbUidType, 2, 3);

    auto *flags = new QGridLayout;
    flags->addWidget(chkShowClock, 0, 0);
    flags->addWidget(chkShowUid, 0, 1);
    flags->addWidget(chkShowRUid, 0, 2);
    flags->addWidget(chkShowScroll, 1, 0);
    flags->addWidget(chkShowCenter, 1, 1);
    flags->addWidget(chkShowStatus, 1, 2);
    layout->addWidget(makeLabel(gbDisplay, QStringLiteral("lblShowStatus"), QStringLiteral("Show:")), 3, 0, Qt::AlignTop);
    layout->addLayout(flags, 3, 1, 1, 3);

    auto *delay = new QHBoxLayout;
    delay->addWidget(edShowDelay);
    delay->addWidget(makeLabel(gbDisplay, QStringLiteral("lblShowDelayUnit"), QStringLiteral("0.1s")));
    delay->addStretch(1);
    layout->addWidget(makeLabel(gbDisplay, QStringLiteral("lblShowDelay"), QStringLiteral("Show Delay:")), 4, 0);
    layout->addLayout(delay, 4, 1);
    layout->addWidget(makeLabel(gbDisplay, QStringLiteral("lblDisplayBackOn"), QStringLiteral("Backlight ON:")), 5, 0);
    layout->addWidget(edLcdBackON, 5, 1, Qt::AlignLeft);
    layout->addWidget(makeLabel(gbDisplay, QStringLiteral("lblDisplayBackOff"), QStringLiteral("Backlight OFF:")), 5, 2);
    layout->addWidget(edLcdBackOFF, 5, 3, Qt::AlignLeft);

    auto *buttons = new QHBoxLayout;
    auto *btnSet = makeButton(gbDisplay, QStringLiteral("btnSetDisplay"), QStringLiteral("Set"));
    // The object name keeps the same spelling as the handler btnGeDisplayClick.
    auto *btnGet = makeButton(gbDisplay, QStringLiteral("btnGeDisplay"), QStringLiteral("Get"));
    buttons->addStretch(1);
    buttons->addWidget(btnSet);
    buttons->addWidget(btnGet);
    layout->addLayout(buttons, 6, 0, 1, 4);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);

    connect(btnSet, &QPushButton::clicked, this, [this] { btnSetDisplayClick(); });
    connect(btnGet, &QPushButton::clicked, this, [this] { btnGeDisplayClick(); });
    return gbDisplay;
}

void KeyLcdPage::showKeypad(const KeypadSettings &s)
{
    // Numbers come back as decimal text, so a reply overwrites whatever was typed in those boxes.
    edKeyNumber->setText(QString::number(s.keyNumber));
    selectIfListed(cmbKeyMode, s.keyMode);
    edStatusNumber->setText(QString::number(s.statusNumber));
    edStatusDelay->setText(QString::number(s.statusDelay));
    edTouchLevel->setText(QString::number(s.touchLevel));
    selectIfListed(cmdCallMode, s.callMode);
    edBackDelay->setText(QString::number(s.backlightTime));
    edBackON->setText(QString::number(s.backlightOn));
    edBackOFF->setText(QString::number(s.backlightOff));
    chkS2Mode->setChecked(s.tempMode);
    edPinErrorTime->setText(QString::number(s.pinErrorCount));
    edPinErrorDelay->setText(QString::number(s.pinErrorDelay));
    chkPinErrorAlarm->setChecked(s.pinErrorAlarm);
}

QCoro::Task<> KeyLcdPage::btnSetKeypadClick()
{
    // All fields are read before the single refused() check, so in.refused() is true when any of
    // the reads was refused. In that case the command is never sent.
    FieldReader in(m_host);
    KeypadSettings s;
    s.keyNumber = in.byte(edKeyNumber, m_host.Text(346));
    s.keyMode = in.listIndex(cmbKeyMode, m_host.Text(349));
    s.statusNumber = in.byte(edStatusNumber, m_host.Text(358));
    s.statusDelay = in.byte(edStatusDelay, m_host.Text(361));
    s.touchLevel = in.byte(edTouchLevel, m_host.Text(364));
    s.callMode = in.listIndex(cmdCallMode, m_host.Text(352));
    // The backlight time is read as a word, not a byte, because its box allows three digits (e.g.
    // 300) and that can exceed a byte.
    s.backlightTime = in.word(edBackDelay, m_host.Text(367));
    s.backlightOn = in.byte(edBackON, m_host.Text(370));
    s.backlightOff = in.byte(edBackOFF, m_host.Text(373));
    // Check boxes cannot be refused; their state goes in as it is.
    s.tempMode = chkS2Mode->isChecked();
    s.pinErrorCount = in.byte(edPinErrorTime, m_host.Text(379));
    s.pinErrorDelay = in.byte(edPinErrorDelay, m_host.Text(382));
    s.pinErrorAlarm = chkPinErrorAlarm->isChecked();
    if (in.refused())
        co_return;
    // The reply is what the reader has stored; it is shown as a "Get" shows it.
    co_await runCommand(m_host, Command { kCmdKeypad, encodeKeypad(s) }, keypadReply());
}

QCoro::Task<> KeyLcdPage::btnGetKeypadClick()
{
    // An empty payload sends no new values; the reply, decoded by the same check as for Set,
    // carries the stored settings.
    co_await runCommand(m_host, Command { kCmdKeypad, QByteArray() }, keypadReply());
}

ReplyCheck KeyLcdPage::keypadReply()
{
    // Returns nullopt when the reply does not decode, and an empty string once the controls are
    // filled. The lambda captures this, so the page has to outlive the command.
    return [this](const Transaction &t) -> std::optional<QString> {
        const auto stored = decodeKeypad(t.ReplyBuffer(), t.ReplyCount());
        if (!stored)
            return std::nullopt;
        showKeypad(*stored);
        return QString();
    };
}

void KeyLcdPage::tmrClockTimer()
{
    // The stamp is taken first and the box text is built from it, so the box always shows exactly
    // what a Set would send.
    m_clockStamp = clockStampFrom(clockSource()());
    edClock->setText(formatClockStamp(m_clockStamp));
}

QCoro::Task<> KeyLcdPage::btnSetClockClick()
{
    // The time of the last tick, as the box shows it.
    const QByteArray payload = encodeClock(m_clockStamp);
    // The device's answer goes to the "Device" box through clockReply, for a Set as well as for a
    // Get.
    co_await runCommand(m_host, Command { kCmdClock, payload }, clockReply());
}

QCoro::Task<> KeyLcdPage::btnGetClockClick()
{
    co_await runCommand(m_host, Command { kCmdClock, QByteArray() }, clockReply());
}

ReplyCheck KeyLcdPage::clockReply()
{
    return [this](const Transaction &t) -> std::optional<QString> {
        const auto clock = decodeClock(t.ReplyBuffer(), t.ReplyCount());
        if (!clock)
            return std::nullopt;
        // Only the "Device" box changes; m_clockStamp and the "Current" box stay with the timer.
        edGetClock->setText(formatDeviceClock(*clock));
        return QString();
    };
}

void KeyLcdPage::showDisplay(const DisplaySettings &s)
{
    selectIfListed(cmbLanguage, s.language);
    selectIfListed(cmbEncode, s.encoding);
    selectIfListed(cmbDateMode, s.dateMode);
    selectIfListed(cmbHourMode, s.hourMode);
    selectIfListed(cmbShowMode, s.showMode);
    // Each check box follows its own bit of showFlags; any other bits in the reply are not shown.
    chkShowClock->setChecked(s.showFlags & ShowClock);
    chkShowUid->setChecked(s.showFlags & ShowUid);
    chkShowRUid->setChecked(s.showFlags & ShowReversedUid);
    chkShowScroll->setChecked(s.showFlags & ShowScroll);
    chkShowCenter->setChecked(s.showFlags & ShowCenter);
    chkShowStatus->setChecked(s.showFlags & ShowStatus);
    edShowDelay->setText(QString::number(s.showDelay));
    selectIfListed(cmbUidType, s.uidType);
    edLcdBackON->setText(QString::number(s.lcdBacklightOn));
    edLcdBackOFF->setText(QString::number(s.lcdBacklightOff));
}

QCoro::Task<bool> KeyLcdPage::btnSetDisplayClick()
{
    // Returns false without sending when a field is refused; otherwise it returns the result of
    // runCommand.
    FieldReader in(m_host);
    DisplaySettings s;
    s.language = in.listIndex(cmbLanguage, m_host.Text(391));
    s.encoding = in.listIndex(cmbEncode, m_host.Text(394));
    s.dateMode = in.listIndex(cmbDateMode, m_host.Text(400));
    s.hourMode = in.listIndex(cmbHourMode, m_host.Text(397));
    s.showMode = in.listIndex(cmbShowMode, m_host.Text(403));
    std::uint8_t flags = 0;
    // The table pairs each box with its bit; for example, with only Clock and UID checked, flags
    // is ShowClock | ShowUid.
    const std::pair<QCheckBox *, ShowFlag> boxes[] = { { chkShowClock, ShowClock }, { chkShowUid, ShowUid },
        { chkShowRUid, ShowReversedUid }, { chkShowScroll, ShowScroll }, { chkShowCenter, ShowCenter }, { chkShowStatus, ShowStatus } };
    for (const auto &[box, flag] : boxes) {
        if (box->isChecked())
            flags |= flag;
    }
    s.showFlags = flags;
    // The show delay is in tenths of a second, as the "0.1s" label beside the box says, so 30
    // means 3 seconds.
    s.showDelay = in.byte(edShowDelay, m_host.Text(472));
    s.uidType = in.listIndex(cmbUidType, m_host.Text(409));
    s.lcdBacklightOn = in.byte(edLcdBackON, m_host.Text(427));
    s.lcdBacklightOff = in.byte(edLcdBackOFF, m_host.Text(430));
    if (in.refused())
        co_return false;
    // The bool from runCommand is passed on as the result, so a caller can tell whether this step
    // succeeded.
    co_return co_await runCommand(m_host, Command { kCmdDisplaySettings, encodeDisplaySettings(s) }, displayReply());
}

QCoro::Task<> KeyLcdPage::btnGeDisplayClick()
{
    // Like the keypad Get, an empty payload leaves the settings as they are, and displayReply
    // writes the stored values into the controls.
    co_await runCommand(m_host, Command { kCmdDisplaySettings, QByteArray() }, displayReply());
}

ReplyCheck KeyLcdPage::displayReply()
{
    return [this](const Transaction &t) -> std::optional<QString> {
        // The same check serves Set and Get, so after a Set the controls show the values the
        // reader stored, not just the ones typed.
        const auto stored = decodeDisplaySettings(t.ReplyBuffer(), t.ReplyCount());
        if (!stored)
            return std::nullopt;
        showDisplay(*stored);
        return QString();
    };
}

} // namespace q3l

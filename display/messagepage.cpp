/*
 * Builds the Message page: a title group above a tab widget that holds the message test with the
 * short message, the status-text table and the display actions, and runs the reader commands
 * behind their buttons. The build methods, all called from the constructor, set the widget
 * pointers that the handlers read. Each sending handler reads its boxes through a FieldReader and
 * returns without sending when in.refused() reports a bad field; otherwise it passes a Command and
 * a ReplyCheck to runCommand. The title and status-text checks write the decoded reply back into
 * the boxes, so Set and Get both leave them showing what the reader returned.
 */
#include "messagepage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "commandhost.h"

namespace q3l {

namespace {

// A box for a number: as wide as its longest entry, not wider.
QLineEdit *numberBox(QWidget *parent, const QString &name, const QString &text, int maxChars)
{
    QLineEdit *edit = makeEdit(parent, name, text, maxChars);
    // Capping the maximum width at the minimum fixes the box's width, so a stretching layout
    // cannot widen it beyond what makeEdit chose for maxChars.
    edit->setMaximumWidth(edit->minimumWidth());
    return edit;
}

// The status-text boxes, slot 1 first.
constexpr const char *kStatusBoxNames[kStatusSlotCount]
    = { "edTextEntry", "edTextExit", "edTextOnDuty", "edTextOffDuty", "edTextOnLeave", "edTextOffLeave", "edTextOnOvertime",
          "edTextOffOvertime", "edTextEntryAuthorize", "edTextExitAuthorize", "edTextPunchCard", "edTextPartolSucess", "edTextDisableCard",
          "edTextInvalidCard", "edTextInvalidDoor", "edTextInvalidTimezone", "edTextReEntry", "edTextReExit", "edTextInvalidPin",
          "edTextInvalidPinLock", "edTextInvalidDate", "edTextCardFailure", "edTextLogError", "edTextLogWarn" };

QString slotLabel(int slot)
{
    // Two-digit, zero-padded slot number: slot 3 gives "STA#03:". The same text is the visible
    // label and the field caption in refusals from btnSetStatusTextClick.
    return QStringLiteral("STA#%1:").arg(slot, 2, 10, QLatin1Char('0'));
}

// The page is created without a parent; addTab makes the tab widget its parent, and tabs appear in
// the order of the calls.
QWidget *innerPage(QTabWidget *tabs, const QString &name, const QString &caption)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    tabs->addTab(page, caption);
    return page;
}

} // namespace

MessagePage::MessagePage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsMessage"), parent)
    , m_host(host)
{
    // The title group goes first and the tab widget gets stretch 1, so extra height goes to the
    // tabs, not the titles.
    auto *layout = new QVBoxLayout(content());
    layout->addWidget(buildTitles(content()));
    auto *pcMessage = new QTabWidget(content());
    pcMessage->setObjectName(QStringLiteral("pcMessage"));
    // Each build method lays out its inner page and sets the member pointers its handlers use; the
    // tab order is Message, Status text, Action.
    buildMessage(innerPage(pcMessage, QStringLiteral("tsMessageShow"), QStringLiteral("Message")));
    buildStatusTexts(innerPage(pcMessage, QStringLiteral("tsMessageStatus"), QStringLiteral("Status text")));
    buildActions(innerPage(pcMessage, QStringLiteral("tsMessageAction"), QStringLiteral("Action")));
    layout->addWidget(pcMessage, 1);
}

QWidget *MessagePage::buildTitles(QWidget *parent)
{
    // A doubled ampersand shows as one "&" in the group title instead of marking a shortcut.
    auto *gbDisplayTitle = makeGroup(parent, QStringLiteral("gbDisplayTitle"), QStringLiteral("Title && Message"));
    auto *layout = new QGridLayout(gbDisplayTitle);
    edTitle = makeEdit(gbDisplayTitle, QStringLiteral("edTitle"), QStringLiteral("    WELCOME"), 128);
    chkTitleUnicode = makeCheck(gbDisplayTitle, QStringLiteral("chkTitleUnicode"), QStringLiteral("UNICODE"), false);
    auto *btnSetTitle = makeButton(gbDisplayTitle, QStringLiteral("btnSetTitle"), QStringLiteral("Set Title #1"));
    auto *btnGetTitle = makeButton(gbDisplayTitle, QStringLiteral("btnGetTitle"), QStringLiteral("Get"));
    edTitle2 = makeEdit(gbDisplayTitle, QStringLiteral("edTitle2"), QStringLiteral("OFFICE"), 128);
    chkTitle2Unicode = makeCheck(gbDisplayTitle, QStringLiteral("chkTitle2Unicode"), QStringLiteral("UNICODE"), false);
    auto *btnSetTitle2 = makeButton(gbDisplayTitle, QStringLiteral("btnSetTitle2"), QStringLiteral("Set Title #2"));
    auto *btnGetTitle2 = makeButton(gbDisplayTitle, QStringLiteral("btnGetTitle2"), QStringLiteral("Get"));
    layout->addWidget(edTitle, 0, 0);
    layout->addWidget(chkTitleUnicode, 0, 1);
    layout->addWidget(btnSetTitle, 0, 2);
    layout->addWidget(btnGetTitle, 0, 3);
    layout->addWidget(edTitle2, 1, 0);
    layout->addWidget(chkTitle2Unicode, 1, 1);
    layout->addWidget(btnSetTitle2, 1, 2);
    layout->addWidget(btnGetTitle2, 1, 3);
    // Only column 0, the text box, takes spare width; the check box and buttons keep their natural
    // size.
    layout->setColumnStretch(0, 1);
    // The second title is not shown; it works when it is.
    for (QWidget *w : std::initializer_list<QWidget *> { edTitle2, chkTitle2Unicode, btnSetTitle2, btnGetTitle2 })
        w->setVisible(false);

    // The lambdas start the coroutine handlers and drop the returned Task, so a click makes no use
    // of the Set handler's success result; with this as context, the connections end when the page
    // is destroyed.
    connect(btnSetTitle, &QPushButton::clicked, this, [this] { btnSetTitleClick(); });
    connect(btnGetTitle, &QPushButton::clicked, this, [this] { btnGetTitleClick(); });
    connect(btnSetTitle2, &QPushButton::clicked, this, [this] { btnSetTitle2Click(); });
    connect(btnGetTitle2, &QPushButton::clicked, this, [this] { btnGetTitle2Click(); });
    return gbDisplayTitle;
}

void MessagePage::buildMessage(QWidget *page)
{
    auto *pageLayout = new QVBoxLayout(page);
    auto *gbShowMessage = makeGroup(page, QStringLiteral("gbShowMessage"), QStringLiteral("Message test"));
    auto *layout = new QGridLayout(gbShowMessage);

    // This one box feeds both Show Message and Short Message, each encoded with chkMessageUnicode.
    edShowMessage = makeEdit(gbShowMessage, QStringLiteral("edShowMessage"), QStringLiteral("Good morning."), 128);
    chkMessageUnicode = makeCheck(gbShowMessage, QStringLiteral("chkMessageUnicode"), QStringLiteral("UNICODE"), false);
    // BEEP and LED-G start checked, so by default messageSignals() sets MessageBeep and
    // MessageLedGreen.
    chkMsgBeeper = makeCheck(gbShowMessage, QStringLiteral("chkMsgBeeper"), QStringLiteral("BEEP"), true);
    chkMsgGreen = makeCheck(gbShowMessage, QStringLiteral("chkMsgGreen"), QStringLiteral("LED-G"), true);
    chkMsgRed = makeCheck(gbShowMessage, QStringLiteral("chkMsgRed"), QStringLiteral("LED-R"), false);
    // Show time is in units of 0.1 s, as the label says, so the default 30 stands for 3 seconds;
    // it is ignored while Show Always is checked.
    edShowTime = numberBox(gbShowMessage, QStringLiteral("edShowTime"), QStringLiteral("30"), 3);
    chkShowAlways = makeCheck(gbShowMessage, QStringLiteral("chkShowAlways"), QStringLiteral("Show Always"), false);
    auto *btnShowMessage = makeButton(gbShowMessage, QStringLiteral("btnShowMessage"), QStringLiteral("Show Message"));
    auto *btnOffMessage = makeButton(gbShowMessage, QStringLiteral("btnOffMessage"), QStringLiteral("Off Message"));
    // The three short-message boxes are read as 16-bit words; five characters fit the largest such
    // value, 65535, which is the LED default.
    edMsgLedTime = numberBox(gbShowMessage, QStringLiteral("edMsgLedTime"), QStringLiteral("65535"), 5);
    edMsgBeepTime = numberBox(gbShowMessage, QStringLiteral("edMsgBeepTime"), QStringLiteral("16"), 5);
    edMsgTime = numberBox(gbShowMessage, QStringLiteral("edMsgTime"), QStringLiteral("0"), 5);
    auto *btnShowMessage2 = makeButton(gbShowMessage, QStringLiteral("btnShowMessage2"), QStringLiteral("Short Message"));
    // A third title the reader family does not use: its buttons are kept hidden and do nothing.
    auto *btnSetTitle3 = makeButton(gbShowMessage, QStringLiteral("btnSetTitleMessage"), QStringLiteral("Set Title Message"));
    auto *btnClearTitle3 = makeButton(gbShowMessage, QStringLiteral("btnClearTitleMessage"), QStringLiteral("Clear Title Message"));
    auto *btnGetTitle3 = makeButton(gbShowMessage, QStringLiteral("btnGetTitleMessage"), QStringLiteral("Get"));

    // Every row is its own horizontal layout spanning all 8 grid columns, so the rows size
    // independently.
    layout->addWidget(edShowMessage, 0, 0, 1, 8);
    auto *boxes = new QHBoxLayout;
    for (QCheckBox *box : { chkMessageUnicode, chkMsgBeeper, chkMsgGreen, chkMsgRed })
        boxes->addWidget(box);
    boxes->addStretch(1);
    layout->addLayout(boxes, 1, 0, 1, 8);

    auto *show = new QHBoxLayout;
    show->addWidget(makeLabel(gbShowMessage, QStringLiteral("lblShowTime"), QStringLiteral("Show Time:")));
    show->addWidget(edShowTime);
    show->addWidget(makeLabel(gbShowMessage, QStringLiteral("lblShowTimeUnit"), QStringLiteral("0.1s")));
    show->addWidget(chkShowAlways);
    show->addStretch(1);
    show->addWidget(btnShowMessage);
    show->addWidget(btnOffMessage);
    layout->addLayout(show, 2, 0, 1, 8);

    auto *shortMessage = new QHBoxLayout;
    shortMessage->addWidget(makeLabel(gbShowMessage, QStringLiteral("lblMsgLedTime"), QStringLiteral("LED:")));
    shortMessage->addWidget(edMsgLedTime);
    shortMessage->addWidget(makeLabel(gbShowMessage, QStringLiteral("lblMsgBeepTime"), QStringLiteral("BEEP:")));
    shortMessage->addWidget(edMsgBeepTime);
    shortMessage->addWidget(makeLabel(gbShowMessage, QStringLiteral("lblMsgTime"), QStringLiteral("MSG:")));
    shortMessage->addWidget(edMsgTime);
    shortMessage->addStretch(1);
    shortMessage->addWidget(btnShowMessage2);
    layout->addLayout(shortMessage, 3, 0, 1, 8);

    auto *third = new QHBoxLayout;
    for (QPushButton *b : { btnSetTitle3, btnClearTitle3, btnGetTitle3 }) {
        third->addWidget(b);
        b->setVisible(false);
    }
    layout->addLayout(third, 4, 0, 1, 8);

    pageLayout->addWidget(gbShowMessage);
    pageLayout->addStretch(1);

    connect(btnShowMessage, &QPushButton::clicked, this, [this] { btnShowMessageClick(); });
    connect(btnOffMessage, &QPushButton::clicked, this, [this] { btnOffMessageClick(); });
    connect(btnShowMessage2, &QPushButton::clicked, this, [this] { btnShowMessage2Click(); });
}

void MessagePage::buildStatusTexts(QWidget *page)
{
    auto *layout = new QGridLayout(page);
    // The boxes start with the English set, the same texts that btnStatusEnglishClick fills in.
    const QStringList english = builtInStatusTexts(StatusTextSet::English);
    constexpr int kRows = 8;
    // Slots run down 8 rows and then across: zero-based slot n goes to row n % 8, with its label
    // in column 2 (n / 8) and its box in the next column. Slot 17 (n = 16) lands in row 0, columns
    // 4 and 5.
    for (int n = 0; n < kStatusSlotCount; ++n) {
        auto *label = makeLabel(page, QStringLiteral("lblSTA%1").arg(n + 1, 2, 10, QLatin1Char('0')), slotLabel(n + 1));
        // kStatusBoxNames has exactly kStatusSlotCount entries, so the index stays inside it;
        // kStatusSlotBytes is passed as maxChars.
        auto *box = makeEdit(page, QString::fromLatin1(kStatusBoxNames[n]), english.at(n), kStatusSlotBytes);
        // Boxes are appended in slot order. fillStatusTexts, the Set handler and the reply check
        // all index m_statusBoxes by slot and need all 24 of them.
        m_statusBoxes << box;
        const int row = n % kRows;
        const int column = 2 * (n / kRows);
        layout->addWidget(label, row, column);
        layout->addWidget(box, row, column + 1);
    }
    chkUnicodeStatusText = makeCheck(page, QStringLiteral("chkUnicodeStatusText"), QStringLiteral("UNICODE"), false);
    auto *btnSet = makeButton(page, QStringLiteral("btnSetStatusText"), QStringLiteral("Set"));
    auto *btnGet = makeButton(page, QStringLiteral("btnGetStatusText"), QStringLiteral("Get"));
    auto *btnEnglish = makeButton(page, QStringLiteral("btnStatusEnglish"), QStringLiteral("English"));
    auto *btnTraditional = makeButton(page, QStringLiteral("btnStatusTraditionalChinese"), QStringLiteral("Traditional Chinese"));
    auto *btnSimplified = makeButton(page, QStringLiteral("btnStatusSimplifiedChinese"), QStringLiteral("Simplified Chinese"));
    auto *btnJapanese = makeButton(page, QStringLiteral("btnStatusJapanese"), QStringLiteral("Japanese"));
    btnJapanese->setVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkUnicodeStatusText);
    buttons->addWidget(btnSet);
    buttons->addWidget(btnGet);
    buttons->addStretch(1);
    for (QPushButton *b : { btnEnglish, btnTraditional, btnSimplified, btnJapanese })
        buttons->addWidget(b);
    // The button row takes grid row 8, under the slot rows, and spans all six columns; the stretch
    // on row 9 keeps the rows packed at the top.
    layout->addLayout(buttons, kRows, 0, 1, 6);
    layout->setRowStretch(kRows + 1, 1);
    // Only the box columns 1, 3 and 5 stretch, so the labels stay narrow.
    for (int column : { 1, 3, 5 })
        layout->setColumnStretch(column, 1);

    connect(btnSet, &QPushButton::clicked, this, [this] { btnSetStatusTextClick(); });
    connect(btnGet, &QPushButton::clicked, this, [this] { btnGetStatusTextClick(); });
    // The preset handlers return void and are connected as member functions; they only fill boxes,
    // and nothing is sent until Set is pressed.
    connect(btnEnglish, &QPushButton::clicked, this, &MessagePage::btnStatusEnglishClick);
    connect(btnTraditional, &QPushButton::clicked, this, &MessagePage::btnStatusTraditionalChineseClick);
    connect(btnSimplified, &QPushButton::clicked, this, &MessagePage::btnStatusSimplifiedChineseClick);
}

void MessagePage::buildActions(QWidget *page)
{
    auto *pageLayout = new QVBoxLayout(page);
    auto *gbMessageAction = makeGroup(page, QStringLiteral("gbMessageAction"), QStringLiteral("Action"));
    auto *layout = new QGridLayout(gbMessageAction);

    cmbDisplayAction = new QComboBox(gbMessageAction);
    cmbDisplayAction->setObjectName(QStringLiteral("cmbDisplayAction"));
    // The item order is the index that sendDisplayAction reads with listIndex and hands to
    // displayActionCode, so inserting or reordering items changes the code sent.
    cmbDisplayAction->addItems({ QStringLiteral("Entry"), QStringLiteral("Exit"), QStringLiteral("Disable Card"),
        QStringLiteral("Invalid Card"), QStringLiteral("Invalid Door"), QStringLiteral("Invalid Timezone"), QStringLiteral("Re-Entry"),
        QStringLiteral("Re-Exit"), QStringLiteral("Invalid PIN"), QStringLiteral("Punch Card"), QStringLiteral("Enter Authorize"),
        QStringLiteral("Exit Authorize"), QStringLiteral("Black List") });
    cmbDisplayAction->setCurrentIndex(0);
    chkActionUnicode = makeCheck(gbMessageAction, QStringLiteral("chkActionUnicode"), QStringLiteral("UNICODE"), false);
    // The holder is parsed as hex of at most 8 digits into 32 bits, so the default "1" is holder
    // 1.
    edDisplayHolder = makeEdit(gbMessageAction, QStringLiteral("edDisplayHolder"), QStringLiteral("1"), 16);
    // The UID must parse as 2 * kCardUidBytes hex digits, as the refusal in sendDisplayAction
    // states; it is not read for the Holder button.
    edDisplayUID = makeEdit(gbMessageAction, QStringLiteral("edDisplayUID"), QStringLiteral("76714947DEAF8117"), 16);
    edDisplayName = makeEdit(gbMessageAction, QStringLiteral("edDisplayName"), QStringLiteral("Test"), 128);
    auto *btnHolder = makeButton(gbMessageAction, QStringLiteral("btnDisplayHolder"), QStringLiteral("Holder"));
    auto *btnUid = makeButton(gbMessageAction, QStringLiteral("btnDisplayUID"), QStringLiteral("UID"));
    auto *btnName = makeButton(gbMessageAction, QStringLiteral("btnDisplayName"), QStringLiteral("Name"));

    layout->addWidget(makeLabel(gbMessageAction, QStringLiteral("lblDisplayAction"), QStringLiteral("Action:")), 0, 0);
    layout->addWidget(cmbDisplayAction, 0, 1);
    layout->addWidget(chkActionUnicode, 0, 2);
    layout->addWidget(makeLabel(gbMessageAction, QStringLiteral("lblDisplayHolder"), QStringLiteral("Holder:")), 1, 0);
    layout->addWidget(edDisplayHolder, 1, 1);
    layout->addWidget(btnHolder, 1, 2);
    layout->addWidget(makeLabel(gbMessageAction, QStringLiteral("lblDisplayUID"), QStringLiteral("UID:")), 2, 0);
    layout->addWidget(edDisplayUID, 2, 1);
    layout->addWidget(btnUid, 2, 2);
    layout->addWidget(makeLabel(gbMessageAction, QStringLiteral("lblDisplayName"), QStringLiteral("Name:")), 3, 0);
    layout->addWidget(edDisplayName, 3, 1);
    layout->addWidget(btnName, 3, 2);
    layout->setColumnStretch(1, 1);
    pageLayout->addWidget(gbMessageAction);
    pageLayout->addStretch(1);

    connect(btnHolder, &QPushButton::clicked, this, [this] { btnDisplayHolderClick(); });
    connect(btnUid, &QPushButton::clicked, this, [this] { btnDisplayUIDClick(); });
    connect(btnName, &QPushButton::clicked, this, [this] { btnDisplayNameClick(); });
}

ReaderTextForm MessagePage::formOf(const QCheckBox *unicode) const
{
    // The code page is fetched from the host on every call, so a change of the reader's code page
    // applies to the next command without rebuilding the page.
    return ReaderTextForm { unicode->isChecked(), m_host.readerCodePage() };
}

std::uint8_t MessagePage::messageSignals() const
{
    // Beep and the two LEDs combine as bit flags in one byte: with all three checked the result is
    // MessageBeep | MessageLedGreen | MessageLedRed. Show Message and Short Message both send it.
    std::uint8_t bits = 0;
    if (chkMsgBeeper->isChecked())
        bits |= MessageBeep;
    if (chkMsgGreen->isChecked())
        bits |= MessageLedGreen;
    if (chkMsgRed->isChecked())
        bits |= MessageLedRed;
    return bits;
}

// Titles

QCoro::Task<bool> MessagePage::setTitle(TextSlot slot, QLineEdit *edit, QCheckBox *unicode, const QString &field)
{
    // The FieldReader records the outcome of each read; nothing is sent unless in.refused() stays
    // false.
    FieldReader in(m_host);
    const ReaderTextForm form = formOf(unicode);
    // The title goes through trimmedForUnicode with the form's Unicode flag, then is encoded in
    // that form with kTextFieldBytes as the field size; field is the caption of any refusal.
    const QByteArray text = in.readerText(trimmedForUnicode(edit->text(), form.unicode), field, form, kTextFieldBytes);
    // Returning false without sending lets a language preset that awaits the Set handler see the
    // failure.
    if (in.refused())
        co_return false;
    // The reply carries the title the reader now has; it replaces the box's text.
    co_return co_await runCommand(m_host, Command { kCmdDisplayText, encodeTitleWrite(slot, text) }, titleReply(edit, form));
}

QCoro::Task<> MessagePage::getTitle(TextSlot slot, QLineEdit *edit, QCheckBox *unicode)
{
    const ReaderTextForm form = formOf(unicode);
    // Get has no text to check and uses the same reply check as Set, so it writes the reader's
    // title into the box, decoded with the check box's state at the time of the click.
    co_await runCommand(m_host, Command { kCmdDisplayText, encodeTitleRead(slot) }, titleReply(edit, form));
}

ReplyCheck MessagePage::titleReply(QLineEdit *edit, ReaderTextForm form)
{
    // The lambda captures the box pointer and the form by value; the form used is the one in force
    // when the command started, not when the reply arrives.
    return [edit, form](const Transaction &t) -> std::optional<QString> {
        const auto title = decodeTitleReply(t.ReplyBuffer(), t.ReplyCount(), form);
        // A reply that decodeTitleReply rejects yields nullopt and leaves the box unchanged; an
        // accepted one replaces the box text and returns an empty string.
        if (!title)
            return std::nullopt;
        edit->setText(*title);
        return QString();
    };
}

QCoro::Task<bool> MessagePage::btnSetTitleClick()
{
    // The refusal caption is the host text with " #1" added; btnSetTitle2Click adds " #2", so a
    // refusal names the title it concerns.
    co_return co_await setTitle(SlotTitle1, edTitle, chkTitleUnicode, m_host.Text(442) + QStringLiteral(" #1"));
}

QCoro::Task<> MessagePage::btnGetTitleClick()
{
    co_await getTitle(SlotTitle1, edTitle, chkTitleUnicode);
}

QCoro::Task<bool> MessagePage::btnSetTitle2Click()
{
    co_return co_await setTitle(SlotTitle2, edTitle2, chkTitle2Unicode, m_host.Text(442) + QStringLiteral(" #2"));
}

QCoro::Task<> MessagePage::btnGetTitle2Click()
{
    co_await getTitle(SlotTitle2, edTitle2, chkTitle2Unicode);
}

// Message test and short message

QCoro::Task<> MessagePage::btnShowMessageClick()
{
    FieldReader in(m_host);
    // With Show Always checked, the time becomes kShowAlways and edShowTime is not read, so a bad
    // number there is not refused.
    const quint16 showTime = chkShowAlways->isChecked() ? kShowAlways : in.word(edShowTime, m_host.Text(469));
    // Unlike the titles, the message text is encoded without passing through trimmedForUnicode.
    const QByteArray text = in.readerText(edShowMessage->text(), m_host.Text(457), formOf(chkMessageUnicode), kTextFieldBytes);
    if (in.refused())
        co_return;
    // The reply is checked only by its count, kMessageReplyCount; nothing is written back to the
    // page.
    co_await runCommand(
        m_host, Command { kCmdDisplayText, encodeShowMessage(messageSignals(), showTime, text) }, expectCount(kMessageReplyCount));
}

QCoro::Task<> MessagePage::btnOffMessageClick()
{
    // The off command carries no field of the page, so nothing can be refused.
    co_await runCommand(m_host, Command { kCmdDisplayText, encodeOffMessage() }, expectCount(kMessageReplyCount));
}

QCoro::Task<> MessagePage::btnShowMessage2Click()
{
    FieldReader in(m_host);
    // All three words are read before the single refused() check; the captions are literal and
    // match the labels beside the boxes.
    const quint16 ledTime = in.word(edMsgLedTime, QStringLiteral("LED"));
    const quint16 beepTime = in.word(edMsgBeepTime, QStringLiteral("BEEP"));
    const quint16 messageTime = in.word(edMsgTime, QStringLiteral("MSG"));
    if (in.refused())
        co_return;
    // Only the first 16 bytes reach the reader: the text is cut there, between characters.
    const ReaderTextForm form = formOf(chkMessageUnicode);
    const EncodedText text = shortMessageText(edShowMessage->text(), form);
    // An encoding failure goes through RefuseCommand with the field caption and the code-page
    // name; it comes after the word checks, so it shows only when those passed.
    if (!text.ok()) {
        m_host.RefuseCommand(m_host.Text(TextNotEncodable).arg(fieldCaption(m_host.Text(457)), codePageName(form.codePage)));
        co_return;
    }
    co_await runCommand(m_host,
        Command { kCmdShortMessage, encodeShortMessage(messageSignals(), ledTime, beepTime, messageTime, text.bytes) },
        expectCount(kShortMessageReplyCount));
}

// Display actions

QCoro::Task<> MessagePage::sendDisplayAction(UidOrder order, bool withName)
{
    FieldReader in(m_host);
    // The list index and the holder are always read; the holder is parsed as hex of at most 8
    // digits and cast to 32 bits.
    const int index = in.listIndex(cmbDisplayAction, m_host.Text(487));
    const auto holder = static_cast<quint32>(in.hexNumber(edDisplayHolder->text(), m_host.Text(490), 8));
    // The UID starts as kCardUidBytes zero bytes and stays that way for the Holder button
    // (UidOrder::None).
    QByteArray uid(kCardUidBytes, '\0');
    // The UID is parsed only while no earlier field was refused; a bad UID adds its own refusal
    // asking for 2 * kCardUidBytes hex digits. The UID button sends the parsed pieces last to
    // first, the Name button in text order.
    if (order != UidOrder::None && in.ok()) {
        const auto pieces = parseCardUid(edDisplayUID->text());
        if (pieces)
            uid = order == UidOrder::Reversed ? reversedUid(*pieces) : *pieces;
        else
            in.refuse(FieldError { QStringLiteral("UID"), edDisplayUID->text(), m_host.Text(TextExpectHexNumber).arg(2 * kCardUidBytes) });
    }
    QByteArray name;
    // Only the Name button reads and encodes the name, with kNameFieldBytes as its size and the
    // action check box's form.
    if (withName)
        name = in.readerText(edDisplayName->text(), m_host.Text(493), formOf(chkActionUnicode), kNameFieldBytes);
    if (in.refused())
        co_return;
    // The code depends on the list index and on whether a name is sent, so one action gives one
    // code for Name and another for Holder or UID.
    const quint16 code = displayActionCode(index, withName);
    const QByteArray payload = withName ? encodeDisplayNameAction(code, holder, uid, name) : encodeDisplayAction(code, holder, uid);
    co_await runCommand(m_host, Command { kCmdDisplayAction, payload }, expectCount(kDisplayActionReplyCount));
}

QCoro::Task<> MessagePage::btnDisplayHolderClick()
{
    co_await sendDisplayAction(UidOrder::None, false);
}

QCoro::Task<> MessagePage::btnDisplayUIDClick()
{
    co_await sendDisplayAction(UidOrder::Reversed, false);
}

QCoro::Task<> MessagePage::btnDisplayNameClick()
{
    co_await sendDisplayAction(UidOrder::TextOrder, true);
}

// Status texts

void MessagePage::fillStatusTexts(StatusTextSet set)
{
    // Only the boxes change; nothing reaches the reader until Set is pressed. Each of the three
    // built-in sets has 24 texts, one per box in slot order.
    const QStringList texts = builtInStatusTexts(set);
    for (int n = 0; n < kStatusSlotCount; ++n)
        m_statusBoxes.at(n)->setText(texts.at(n));
}

QCoro::Task<bool> MessagePage::btnSetStatusTextClick()
{
    FieldReader in(m_host);
    const ReaderTextForm form = formOf(chkUnicodeStatusText);
    QList<QByteArray> slotBytes;
    // Every slot is encoded on its own at kStatusSlotBytes, with its STA#nn label as the refusal
    // caption; all 24 are read before the single refused() check.
    for (int n = 0; n < kStatusSlotCount; ++n)
        slotBytes << in.readerText(trimmedForUnicode(m_statusBoxes.at(n)->text(), form.unicode), slotLabel(n + 1), form, kStatusSlotBytes);
    if (in.refused())
        co_return false;
    // encodeStatusTable packs the 24 slots into one 384-byte table; the reply is decoded and
    // written back into the boxes, showing what the reader stored.
    co_return co_await runCommand(m_host, Command { kCmdStatusTexts, encodeStatusTable(slotBytes) }, statusTextsReply(form));
}

QCoro::Task<> MessagePage::btnGetStatusTextClick()
{
    const ReaderTextForm form = formOf(chkUnicodeStatusText);
    // An empty payload under the same command reads the table instead of writing it.
    co_await runCommand(m_host, Command { kCmdStatusTexts, QByteArray() }, statusTextsReply(form));
}

ReplyCheck MessagePage::statusTextsReply(ReaderTextForm form)
{
    // The check captures this and writes m_statusBoxes, so the page must outlive the command; a
    // reply with the wrong count yields nullopt and leaves every box as it was.
    return [this, form](const Transaction &t) -> std::optional<QString> {
        const auto texts = decodeStatusTable(t.ReplyBuffer(), t.ReplyCount(), form);
        if (!texts)
            return std::nullopt;
        for (int n = 0; n < kStatusSlotCount; ++n)
            m_statusBoxes.at(n)->setText(texts->at(n));
        return QString();
    };
}

} // namespace q3l

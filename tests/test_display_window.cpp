// The KEY/LCD and Message pages and the "Display set" group in the real window, offscreen,
// against the simulated reader over TCP and a pseudo-terminal.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

#include "displaytexts.h"
#include "frame.h"
#include "keylcdpage.h"
#include "messagepage.h"
#include "statustexts.h"
#include "testbytes.h"
#include "windowfixture.h"

using namespace q3l;

namespace {

// Returns n zero bytes, used to pad an expected payload out to its fixed field length; n of 0
// gives an empty array.
QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

// The traffic field's text of a request without address or CRC.
QString txText(std::uint16_t command, const QByteArray &payload)
{
    // Builds the request with default Addressing through buildRequest, hex-encodes it with single
    // spaces, uppercases it and appends one blank, so the result can be compared as-is with the
    // text the window writes into edCmdTX.
    return QString::fromLatin1(buildRequest(Addressing {}, command, payload).toHex(' ').toUpper()) + QLatin1Char(' ');
}

// The requests a window sends, in order.
struct RequestLog {
    // commands and payloads are appended together, so index i of each list describes the same
    // request.
    QList<std::uint16_t> commands;
    QList<QByteArray> payloads;
    // Only requests sent after construction are recorded. The lambda captures this, so the log has
    // to stay alive for as long as the window can emit requestSent. Passing the window as context
    // ties the connection's lifetime to the window.
    explicit RequestLog(TfrmModule &window)
    {
        QObject::connect(&window.transaction(), &Transaction::requestSent, &window,
            [this](std::uint16_t command, const QByteArray &payload, const KeySpans &) {
                commands << command;
                payloads << payload;
            });
    }
};

// Polls every 20 ms through qWait, so the event loop keeps running and chained steps and replies
// can progress. The do-while waits at least once, which gives a click that starts its work later a
// chance to mark the window busy before the first check. The default deadline is 20 s.
bool waitIdle(const WindowFixture &f, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    do
        QTest::qWait(20);
    while (f.window->isBusy() && !deadline.hasExpired());
    // Re-reads isBusy, so a loop that ended on the deadline reports false.
    return !f.window->isBusy();
}

} // namespace

// m_sim is started once in initTestCase and shared by the tests that only check what is sent.
// Tests whose reader must keep stored values, or must misbehave through fault options, start their
// own SimProcess.
class TestDisplayWindow : public QObject
{
    Q_OBJECT

    SimProcess m_sim; // a reader for the tests that only look at what is sent

private slots:
    // A failed start aborts the whole run and prints the simulator's error as the message.
    void initTestCase() { QVERIFY2(m_sim.start(), qPrintable(m_sim.error())); }
    // Runs after every test function and resets the clock source to an empty function object, so
    // the fixed time set in clockSetAndGet does not reach later tests.
    void cleanup() { KeyLcdPage::setClockSource({}); }

    // Runs with no reader attached and checks only the window's initial state. Each widget is
    // looked up by object name, and the null check comes first, so a renamed widget fails with its
    // name instead of crashing.
    void defaultsAndHiddenControls()
    {
        WindowFixture f;
        f.open();
        QCOMPARE(f.get<QComboBox>("cmbEncode")->currentText(), QStringLiteral("BIG5"));
        QCOMPARE(f.get<QComboBox>("cmbDisplayAction")->count(), kDisplayActionCount);
        QCOMPARE(f.text("edTitle"), QStringLiteral("    WELCOME"));
        QCOMPARE(f.text("edTextInvalidTimezone"), QStringLiteral("Invalid timezone"));
        // 65535 is the largest value 16 bits can hold.
        QCOMPARE(f.text("edMsgLedTime"), QStringLiteral("65535"));
        // The clock box is filled from the start.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(f.text("edClock")).hasMatch());
        for (const char *name : { "edStatusNumber", "edStatusDelay", "chkS2Mode", "gbPinError", "edTitle2", "chkTitle2Unicode",
                 "btnSetTitle2", "btnGetTitle2", "btnStatusJapanese", "btnSetTitleMessage", "btnClearTitleMessage", "btnGetTitleMessage" })
            QVERIFY2(f.get(name) && f.get(name)->isHidden(), name);
        for (const char *name :
            { "gbKeypad", "gbClock", "gbDisplay", "gbDisplayTitle", "gbShowMessage", "gbMessageAction", "gbDisplaySet" })
            QVERIFY2(f.get(name) && !f.get(name)->isHidden(), name);
    }

    // Each row runs the round trip once over TCP and once over the pseudo-terminal.
    void settingsRoundTrip_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("tcp") << true;
        QTest::newRow("pty") << false;
    }
    void settingsRoundTrip()
    {
        QFETCH(bool, tcp);
        // Uses its own reader because the second window must read back what the first one stored.
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, tcp);

        f.setText("edKeyNumber", "12");
        f.get<QComboBox>("cmbKeyMode")->setCurrentIndex(2);
        f.get<QComboBox>("cmdCallMode")->setCurrentIndex(1);
        f.setText("edBackDelay", "300");
        f.setText("edPinErrorDelay", "45"); // hidden, still sent
        f.check("chkPinErrorAlarm", true);
        QVERIFY(f.click("btnSetKeypad"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // The whole request is compared byte for byte, so any change to the order or width of a
        // keypad field breaks this line.
        QCOMPARE(f.text("edCmdTX"), txText(0x0301, hex("0C 02 00 05 05 01 01 2C 14 05 00 05 2D 01 00 00")));

        f.get<QComboBox>("cmbLanguage")->setCurrentIndex(1);
        f.get<QComboBox>("cmbHourMode")->setCurrentIndex(1);
        f.get<QComboBox>("cmbUidType")->setCurrentIndex(3);
        f.check("chkShowClock", false);
        f.check("chkShowStatus", true);
        // "$FF" is accepted as a hexadecimal form: FF appears in the sent payload, and the box
        // then shows the decimal 255 taken from the reply.
        f.setText("edShowDelay", "$FF");
        QVERIFY(f.click("btnSetDisplay"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.text("edCmdTX"), txText(0x0502, hex("01 01 00 01 00 82 FF 03 14 05") + zeros(6)));
        QCOMPARE(f.text("edShowDelay"), QStringLiteral("255")); // the reply, as the reader stored it

        // A fresh window reads back what the reader stored.
        WindowFixture g;
        g.open();
        g.useSim(sim, tcp);
        QVERIFY(g.click("btnGetKeypad"));
        QCOMPARE(g.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(g.text("edKeyNumber"), QStringLiteral("12"));
        QCOMPARE(g.get<QComboBox>("cmbKeyMode")->currentIndex(), 2);
        QCOMPARE(g.get<QComboBox>("cmdCallMode")->currentIndex(), 1);
        QCOMPARE(g.text("edBackDelay"), QStringLiteral("300"));
        QCOMPARE(g.text("edPinErrorDelay"), QStringLiteral("45"));
        QVERIFY(g.get<QCheckBox>("chkPinErrorAlarm")->isChecked());
        // btnGeDisplay is the button's object name as it stands in the form.
        QVERIFY(g.click("btnGeDisplay"));
        QCOMPARE(g.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(g.get<QComboBox>("cmbLanguage")->currentIndex(), 1);
        QCOMPARE(g.get<QComboBox>("cmbHourMode")->currentIndex(), 1);
        QCOMPARE(g.get<QComboBox>("cmbUidType")->currentIndex(), 3);
        QVERIFY(!g.get<QCheckBox>("chkShowClock")->isChecked());
        // This test never touches chkShowUid; after the read it must be checked.
        QVERIFY(g.get<QCheckBox>("chkShowUid")->isChecked());
        QVERIFY(g.get<QCheckBox>("chkShowStatus")->isChecked());
        QCOMPARE(g.text("edShowDelay"), QStringLiteral("255"));
    }

    void textsRoundTrip_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("tcp") << true;
        QTest::newRow("pty") << false;
    }
    void textsRoundTrip()
    {
        QFETCH(bool, tcp);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, tcp);

        // Traditional status texts go out as BIG5 and come back as the same texts.
        RequestLog log(*f.window);
        // The preset button fills the status boxes with the built-in traditional texts. The Set
        // then sends the whole table, which is exactly kStatusTableBytes long.
        f.get<QAbstractButton>("btnStatusTraditionalChinese")->click();
        QCOMPARE(f.text("edTextEntry"), QStringLiteral("進入"));
        QVERIFY(f.click("btnSetStatusText"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(log.payloads.last().size(), kStatusTableBytes);
        // Only the first two entries and the zero padding between them are compared. The
        // comparison is done as hex text, so a failure prints readable bytes.
        QCOMPARE(log.payloads.last().left(20).toHex(' '), (hex("B6 69 A4 4A") + zeros(12) + hex("A5 7E A5 58")).toHex(' '));

        // A title in GB2312, and title #1 in UTF-16: blanks around it are not sent, and the
        // box shows what the reader stored.
        f.get<QComboBox>("cmbEncode")->setCurrentText(QStringLiteral("GB2312"));
        f.setText("edTitle", QStringLiteral("  欢迎光临 "));
        f.check("chkTitleUnicode", true);
        QVERIFY(f.click("btnSetTitle"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.text("edCmdTX"), txText(0x0503, encodeTitleWrite(SlotTitle1, hex("6B 22 8F CE 51 49 4E 34"))));
        QCOMPARE(f.text("edTitle"), QStringLiteral("欢迎光临"));

        WindowFixture g;
        g.open();
        g.useSim(sim, tcp);
        QVERIFY(g.click("btnGetStatusText"));
        QCOMPARE(g.window->statusText(), QStringLiteral("Command ok."));
        const QStringList traditional = builtInStatusTexts(StatusTextSet::TraditionalChinese);
        QCOMPARE(g.text("edTextEntry"), traditional.first());
        // Index 19 is the twentieth built-in text, which checks that every table slot maps to its
        // own box, in order.
        QCOMPARE(g.text("edTextInvalidPinLock"), traditional.at(19));
        QCOMPARE(g.text("edTextLogWarn"), traditional.last());
        // The title was stored through the Unicode path, so g checks the same box before it reads
        // the title back.
        g.check("chkTitleUnicode", true);
        QVERIFY(g.click("btnGetTitle"));
        QCOMPARE(g.text("edTitle"), QStringLiteral("欢迎光临"));
    }

    void clockSetAndGet()
    {
        // With a fixed clock source, both the clock box and the Set payload are fully predictable.
        const QDateTime fixed(QDate(2026, 12, 7), QTime(4, 28, 19));
        KeyLcdPage::setClockSource([fixed] { return fixed; });
        WindowFixture f;
        f.open();
        f.useSim(m_sim, true);
        // Calls the timer slot directly instead of waiting for the timer to fire, so edClock takes
        // the fixed time at once.
        f.window->findChild<KeyLcdPage *>()->tmrClockTimer();
        QCOMPARE(f.text("edClock"), QStringLiteral("2026/12/07 04:28:19"));
        QVERIFY(f.click("btnSetClock"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // The payload follows the fixed time. The year 2026 is 0x07EA, sent high byte first, then
        // 0C for month 12, 07 for day 7, 04 for hour 4, 1C for minute 28 and 13 for second 19.
        QCOMPARE(f.text("edCmdTX"), txText(0x0501, hex("07 EA 0C 07 04 1C 13 00")));
        // The reader's clock runs on: a second may have passed. Monday is weekday 1.
        const QRegularExpression shown(QStringLiteral("^2026/12/07 04:28:(19|2\\d) \\(1\\)$"));
        QVERIFY2(shown.match(f.text("edGetClock")).hasMatch(), qPrintable(f.text("edGetClock")));
        // Clearing the box first means the second match can only pass if btnGetClock filled it
        // again.
        f.setText("edGetClock", QString());
        QVERIFY(f.click("btnGetClock"));
        QCOMPARE(f.text("edCmdTX"), txText(0x0501, QByteArray()));
        QVERIFY2(shown.match(f.text("edGetClock")).hasMatch(), qPrintable(f.text("edGetClock")));
    }

    void messagesAndActionsReachTheReader()
    {
        WindowFixture f;
        f.open();
        f.useSim(m_sim, true);
        // This text is never typed, so the expected bytes come from the message box's default
        // contents.
        const QByteArray morning = QByteArrayLiteral("Good morning.");
        struct Case {
            const char *button;
            std::function<void()> prepare;
            std::uint16_t command;
            QByteArray payload;
        };
        // The cases run in order in one window, and every control a prepare changes stays changed
        // for the cases after it. chkShowAlways stays checked, chkMessageUnicode and chkMsgRed
        // stay checked, action index 12 and holder "10" stay set for btnDisplayName (whose payload
        // carries 00 10). Reordering the cases changes the expected bytes. The long message is
        // padded to 13 + 115 = 128 bytes and the short one to 13 + 3 = 16 bytes.
        const Case cases[] = {
            { "btnShowMessage", [] {}, 0x0503, hex("00 03 00 03 00 1E 00 00") + morning + zeros(115) },
            // "Show Always" does not read the show time box.
            { "btnShowMessage",
                [&] {
                    f.check("chkShowAlways", true);
                    f.setText("edShowTime", "abc");
                },
                0x0503, hex("00 03 00 03 FF FF 00 00") + morning + zeros(115) },
            { "btnOffMessage", [] {}, 0x0503, hex("00 03 00 00 00 00 00 00") },
            { "btnShowMessage2", [] {}, 0x0513, hex("00 03 FF FF 00 10 00 00") + morning + zeros(3) },
            { "btnShowMessage2",
                [&] {
                    f.check("chkMessageUnicode", true);
                    f.check("chkMsgRed", true);
                    // "x1F" is accepted as a hexadecimal form, and 1F appears in the payload.
                    f.setText("edMsgTime", "x1F");
                },
                0x0513, hex("00 07 FF FF 00 10 00 1F 00 47 00 6F 00 6F 00 64 00 20 00 6D 00 6F 00 72") },
            { "btnDisplayHolder", [&] { f.get<QComboBox>("cmbDisplayAction")->setCurrentIndex(8); }, 0x0201,
                hex("00 17 00 05 00 00 00 01") + zeros(8) },
            { "btnDisplayUID",
                [&] {
                    f.get<QComboBox>("cmbDisplayAction")->setCurrentIndex(12);
                    f.setText("edDisplayHolder", "10");
                },
                0x0201, hex("00 00 00 05 00 00 00 10 17 81 AF DE 47 49 71 76") },
            { "btnDisplayName", [&] { f.setText("edDisplayUID", "1234"); }, 0x0201,
                hex("00 1A 00 05 00 00 00 10 12 34 00 00 00 00 00 00") + QByteArrayLiteral("Test") + zeros(60) },
        };
        // Stops at the first failing case. The message names the button because the same button
        // appears in several cases.
        for (const Case &c : cases) {
            c.prepare();
            QVERIFY(f.click(c.button));
            QVERIFY2(f.window->statusText() == QStringLiteral("Command ok."), c.button);
            QCOMPARE(f.text("edCmdTX"), txText(c.command, c.payload));
        }
    }

    // Needs no reader, because it only checks how the boxes are linked in the window.
    void displayUnicodeBoxSetsTheFiveBoxes()
    {
        WindowFixture f;
        f.open();
        const char *boxes[] = { "chkTitleUnicode", "chkTitle2Unicode", "chkActionUnicode", "chkUnicodeStatusText", "chkMessageUnicode" };
        // One of the five is checked beforehand, so the test shows that the master box sets every
        // box, including one already on, and that clearing it clears all five.
        f.check("chkMessageUnicode", true);
        // A change the program makes counts as a click.
        f.check("chkDisplayUnicode", true);
        for (const char *name : boxes)
            QVERIFY2(f.get<QCheckBox>(name)->isChecked(), name);
        f.check("chkDisplayUnicode", false);
        for (const char *name : boxes)
            QVERIFY2(!f.get<QCheckBox>(name)->isChecked(), name);
    }

    // The preset runs as a chain of requests after the click returns, so waitIdle is needed before
    // the log is complete.
    void simplifiedPresetSendsThreeCommandsInOrder()
    {
        WindowFixture f;
        f.open();
        f.useSim(m_sim, true);
        RequestLog log(*f.window);
        f.get<QAbstractButton>("btnSetSimpChinese")->click();
        QVERIFY(waitIdle(f));
        QCOMPARE(log.commands, (QList<std::uint16_t> { 0x0592, 0x0503, 0x0502 }));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.get<QComboBox>("cmbEncode")->currentText(), QStringLiteral("GB2312"));
        QCOMPARE(f.text("edTextEntry"), QStringLiteral("进入"));
        // GB2312 status texts, the GB2312 title with its four blanks, language 2 and encoding 2.
        QCOMPARE(log.payloads.at(0).left(20).toHex(' '), (hex("BD F8 C8 EB") + zeros(12) + hex("CD E2 B3 F6")).toHex(' '));
        QCOMPARE(log.payloads.at(1).toHex(' '), encodeTitleWrite(SlotTitle1, hex("20 20 20 20 BB B6 D3 AD B9 E2 C1 D9")).toHex(' '));
        // Only the first two bytes of the display-settings payload are checked.
        QCOMPARE(log.payloads.at(2).left(2).toHex(' '), hex("02 02").toHex(' '));
    }

    void presetReportsAFailedStep_data()
    {
        QTest::addColumn<QStringList>("simOptions");
        QTest::addColumn<bool>("unicode");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<std::uint16_t>>("sent");
        // The reader mishandles the reply for 0x0592, yet all three requests still go out, so a
        // failed step does not stop the chain.
        QTest::newRow("reader refuses the status texts") << QStringList { "--fault", "ack,cmd=0x0592" } << false << "btnSetTradChinese"
                                                         << QList<std::uint16_t> { 0x0592, 0x0503, 0x0502 };
        // In UTF-16 "Entry authorize" does not fit its slot: refused, the other two go out.
        QTest::newRow("English texts do not fit UTF-16 slots")
            << QStringList {} << true << "btnSetEnglish" << QList<std::uint16_t> { 0x0503, 0x0502 };
    }
    // After the chain ends, the status must name only the failed status-text step and not the
    // title step, and the indicator must be red.
    void presetReportsAFailedStep()
    {
        QFETCH(QStringList, simOptions);
        QFETCH(bool, unicode);
        QFETCH(QString, button);
        QFETCH(QList<std::uint16_t>, sent);
        SimProcess sim;
        QVERIFY(sim.start(simOptions));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.check("chkDisplayUnicode", unicode);
        RequestLog log(*f.window);
        f.get<QAbstractButton>(qPrintable(button))->click();
        QVERIFY(waitIdle(f));
        QCOMPARE(log.commands, sent);
        // The last request is the display settings; its first two bytes are 00 00 with Unicode on
        // and 01 01 for the traditional preset.
        QCOMPARE(log.payloads.last().left(2).toHex(' '), QByteArray(unicode ? "00 00" : "01 01"));
        const QString status = f.window->statusText();
        QVERIFY2(status.contains(QStringLiteral("Status text")) && !status.contains(QStringLiteral("Title")), qPrintable(status));
        QCOMPARE(f.window->indicatorColor(), QColor(Qt::red));
    }

    // Each row gives the button, the field, the bad value, an optional Unicode box and the caption
    // the status message must start with.
    void typedValuesThatDoNotConvertAreRefused_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("unicodeBox"); // checked first when not empty
        QTest::addColumn<QString>("caption");
        const QString none;
        // 300 does not fit in 8 bits, whose largest value is 255.
        QTest::newRow("key number past 8 bits") << "btnSetKeypad"
                                                << "edKeyNumber"
                                                << "300" << none << "Key Number";
        // 70000 is past 65535, the 16-bit limit.
        QTest::newRow("backlight time past 16 bits") << "btnSetKeypad"
                                                     << "edBackDelay"
                                                     << "70000" << none << "Backlight Time";
        // Hidden fields are validated as well.
        QTest::newRow("hidden PIN error count") << "btnSetKeypad"
                                                << "edPinErrorTime"
                                                << "x" << none << "Error number";
        QTest::newRow("show delay past 8 bits") << "btnSetDisplay"
                                                << "edShowDelay"
                                                << "300" << none << "Show Delay";
        // An empty box is refused rather than read as zero.
        QTest::newRow("empty LCD backlight") << "btnSetDisplay"
                                             << "edLcdBackOFF"
                                             << "" << none << "Backlight OFF";
        // "3O" ends in the letter O, not a zero.
        QTest::newRow("show time") << "btnShowMessage"
                                   << "edShowTime"
                                   << "3O" << none << "Show Time";
        QTest::newRow("holder of 9 digits") << "btnDisplayHolder"
                                            << "edDisplayHolder"
                                            << "123456789" << none << "Holder";
        QTest::newRow("holder not hexadecimal") << "btnDisplayName"
                                                << "edDisplayHolder"
                                                << "G1" << none << "Holder";
        QTest::newRow("UID piece not hexadecimal") << "btnDisplayUID"
                                                   << "edDisplayUID"
                                                   << "7671G947" << none << "UID";
        QTest::newRow("short message LED time") << "btnShowMessage2"
                                                << "edMsgLedTime"
                                                << "70000" << none << "LED";
        QTest::newRow("short message time") << "btnShowMessage2"
                                            << "edMsgTime"
                                            << "x" << none << "MSG";
        // The selected encoding cannot represent these characters.
        QTest::newRow("short message character") << "btnShowMessage2"
                                                 << "edShowMessage"
                                                 << "안녕" << none << "Message";
        // The Unicode box is checked first, so the length is counted in UTF-16 units; 65 units is
        // refused.
        QTest::newRow("title of 65 units") << "btnSetTitle"
                                           << "edTitle" << QString(65, QLatin1Char('T')) << "chkTitleUnicode"
                                           << "Title #1";
        QTest::newRow("title character") << "btnSetTitle"
                                         << "edTitle"
                                         << "안녕" << none << "Title #1";
        QTest::newRow("message of 65 units") << "btnShowMessage"
                                             << "edShowMessage" << QString(65, QLatin1Char('M')) << "chkMessageUnicode"
                                             << "Message";
        QTest::newRow("name of 33 units") << "btnDisplayName"
                                          << "edDisplayName" << QString(33, QLatin1Char('N')) << "chkActionUnicode"
                                          << "Name";
        QTest::newRow("status text of 9 units") << "btnSetStatusText"
                                                << "edTextOnDuty"
                                                << "On duty 1"
                                                << "chkUnicodeStatusText"
                                                << "STA#03";
    }
    // A refusal must happen before anything is sent: no request is logged, edCmdTX stays empty,
    // the link is not opened, and the beeper's last frequency is 300.
    void typedValuesThatDoNotConvertAreRefused()
    {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, unicodeBox);
        QFETCH(QString, caption);
        WindowFixture f;
        f.open();
        f.useSim(m_sim, true);
        RequestLog log(*f.window);
        // The Unicode box is set before the value is typed.
        if (!unicodeBox.isEmpty())
            f.check(qPrintable(unicodeBox), true);
        f.setText(qPrintable(field), value);
        QVERIFY(f.click(qPrintable(button)));
        const QString status = f.window->statusText();
        QVERIFY2(status.startsWith(caption), qPrintable(status));
        QVERIFY(log.commands.isEmpty());
        QVERIFY(f.text("edCmdTX").isEmpty());
        QVERIFY(!f.window->linkOpen());
        QCOMPARE(f.window->beeper().lastFrequency(), 300);
    }

    void wrongReplyCountKeepsTheControls()
    {
        SimProcess sim;
        // Faults on both 0x0503 and 0x0592 cover every button in the loop below.
        QVERIFY(sim.start({ "--fault", "ack,cmd=0x0503", "--fault", "ack,cmd=0x0592" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.setText("edTitle", "Kept");
        f.setText("edTextExit", "Kept too");
        // btnShowMessage also sends 0x0503, so it meets the same fault as the title buttons.
        for (const char *button : { "btnGetTitle", "btnSetTitle", "btnGetStatusText", "btnShowMessage" }) {
            QVERIFY(f.click(button));
            QVERIFY2(f.window->statusText() == QStringLiteral("Command error!"), button);
        }
        // After every failed reply the typed contents stay as they were.
        QCOMPARE(f.text("edTitle"), QStringLiteral("Kept"));
        QCOMPARE(f.text("edTextExit"), QStringLiteral("Kept too"));
    }
};

QTEST_MAIN(TestDisplayWindow)
#include "test_display_window.moc"

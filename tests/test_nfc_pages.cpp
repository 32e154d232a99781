// The NTAG, NFC phone, Wiegand and exciter pages in the real window against the simulated
// reader, over TCP and a pseudo-terminal.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include "testbytes.h"
#include "widgets.h"
#include "wiegandpage.h"
#include "windowfixture.h"

using namespace q3l;

namespace {

// Requests as the window sends them, in order.
struct Traffic {
    // Command and payload of each request, in the order requestSent fired.
    QList<std::pair<std::uint16_t, QByteArray>> requests;

    void record(Transaction &t)
    {
        // The lambda captures this, so a Traffic must outlive any emission from t; the key spans
        // are ignored.
        QObject::connect(&t, &Transaction::requestSent, &t, [this](std::uint16_t command, const QByteArray &payload, const KeySpans &) {
            requests.append({ command, payload });
        });
    }
    // Index of the first request with this command (and payload, when given) from index from.
    qsizetype find(std::uint16_t command, const QByteArray &payload = QByteArray(), qsizetype from = 0) const
    {
        // The default null payload matches any payload; a non-null payload must match exactly. No
        // match gives -1.
        for (qsizetype k = from; k < requests.size(); ++k) {
            if (requests[k].first == command && (payload.isNull() || requests[k].second == payload))
                return k;
        }
        return -1;
    }
    qsizetype countBetween(std::uint16_t command, qsizetype first, qsizetype last) const
    {
        qsizetype n = 0;
        // Counts strictly between the two indices, both ends excluded: with first 5 and last 9 it
        // looks at 6, 7 and 8.
        for (qsizetype k = first + 1; k < last; ++k)
            n += requests[k].first == command ? 1 : 0;
        return n;
    }
};

QColor panelColor(const WindowFixture &f, const char *name)
{
    // Reads the Window role of the label's palette, the role compared against expected colours in
    // the polling test.
    return f.get<QLabel>(name)->palette().color(QPalette::Window);
}

} // namespace

class TestNfcPages : public QObject
{
    Q_OBJECT
private slots:
    void ntagWriteThenRead_data()
    {
        QTest::addColumn<bool>("tcp");
        // Each row runs the same NTAG steps, over TCP or over the pseudo-terminal.
        QTest::newRow("tcp") << true;
        QTest::newRow("pty") << false;
    }
    void ntagWriteThenRead()
    {
        QFETCH(bool, tcp);
        SimProcess sim;
        QVERIFY2(sim.start({ "--card", "ntag" }), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, tcp);
        // The block bar starts at 7, and its label follows each change at once, as 10 below shows.
        QCOMPARE(f.get<QScrollBar>("sbNBlock")->value(), 7);
        QCOMPARE(f.get<QLabel>("pnNBlock")->text(), QStringLiteral("7"));
        f.get<QScrollBar>("sbNBlock")->setValue(10);
        QCOMPARE(f.get<QLabel>("pnNBlock")->text(), QStringLiteral("10"));

        // 32 hex digits, one 16-byte block.
        f.setText("edNWrite", "00112233445566778899aabbccddeeff");
        QVERIFY(f.click("btnNWrite"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // A write fills the UID box as well, before any read.
        QCOMPARE(f.text("edNUID"), QStringLiteral("00806EB1923C5A04"));
        QVERIFY(f.text("edNRead").isEmpty());
        QVERIFY(f.click("btnNRead"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // Block 10 set on the bar goes out as 0A in the read request.
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 14 80 00 04 03 00 00 0A 00 00 00 00 00 00 00 00 00 00 00 00 00 "));
        QCOMPARE(f.text("edNRead"), QStringLiteral("00112233445566778899AABBCCDDEEFF"));

        // The card refuses pages 0-3: the UID is shown with the fail text.
        f.setText("edNUID", QString());
        f.get<QScrollBar>("sbNBlock")->setValue(2);
        QVERIFY(f.click("btnNWrite"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Write fail!"));
        QCOMPARE(f.text("edNUID"), QStringLiteral("00806EB1923C5A04"));
    }

    void ntagReadFailsWithMifare()
    {
        SimProcess sim;
        QVERIFY2(sim.start({ "--card", "m1" }), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        // Stale text proves a failed read clears the data box, while the 16-character UID is still
        // filled in.
        f.setText("edNRead", QStringLiteral("stale"));
        QVERIFY(f.click("btnNRead"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Read fail!"));
        QVERIFY(f.text("edNRead").isEmpty());
        QCOMPARE(f.text("edNUID").size(), 16);
    }

    void nfcModeSetThenGet()
    {
        SimProcess sim;
        QVERIFY2(sim.start({ "--nfc-polling" }), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        // false runs this test over the pseudo-terminal.
        f.useSim(sim, false);
        QCOMPARE(f.text("edNFCSiteId"), QStringLiteral("00000001"));
        QCOMPARE(f.get<QComboBox>("cmbNFCErrMsg")->currentText(), QStringLiteral("LED"));
        QVERIFY(f.get<QCheckBox>("chkNfcPolling")->isHidden());
        f.get<QComboBox>("cmbNFCMode")->setCurrentIndex(2);
        f.setText("edNFCSiteId", "12345678");
        f.setText("edNFCSidKey", "00112233445566FF");
        f.get<QComboBox>("cmbNFCErrMsg")->setCurrentIndex(3);
        f.get<QComboBox>("cmdNfcAuto")->setCurrentIndex(2);
        QVERIFY(f.click("btnNFCSet"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // The site ID 12345678 goes out as 12 34 56 78; the eight bytes of the SID key are masked
        // in the sent-frame box.
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 14 80 00 04 11 02 12 34 56 78 03 02 00 ** ** ** ** ** ** ** ** "));
        QVERIFY(f.get<QCheckBox>("chkNfcPolling")->isChecked());

        // A second window on the same simulator reads back what the first one stored, so the
        // values come from the reader and not from widgets.
        WindowFixture g;
        g.open();
        g.useSim(sim, false);
        QVERIFY(g.click("btnNFCGet"));
        QCOMPARE(g.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(g.get<QComboBox>("cmbNFCMode")->currentIndex(), 2);
        QCOMPARE(g.text("edNFCSiteId"), QStringLiteral("12345678"));
        QCOMPARE(g.get<QComboBox>("cmbNFCErrMsg")->currentIndex(), 3);
        QCOMPARE(g.get<QComboBox>("cmdNfcAuto")->currentIndex(), 2);
        auto *key = g.get<QLineEdit>("edNFCSidKey");
        // The key arrives in password mode and switches to plain text only after a click into the
        // box.
        QCOMPARE(key->echoMode(), QLineEdit::Password);
        QCOMPARE(key->text(), QStringLiteral("5D2AE8C4917B3F06"));
        QTest::mouseClick(key, Qt::LeftButton);
        QCOMPARE(key->echoMode(), QLineEdit::Normal);
    }

    void unknownCardPhoneLeavesNoSelection()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        // Another tool stored card/phone 5.
        f.setText("edCommandSend", "0411");
        f.setText("edCommandSendData", "00000000010105000000000000000000");
        QVERIFY(f.click("btnSendCommand"));
        QVERIFY(f.click("btnNFCGet"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // An index of -1 means the combo box shows no item for the stored value.
        QCOMPARE(f.get<QComboBox>("cmdNfcAuto")->currentIndex(), -1);
        // Saves the sent-frame text so that it can be seen that the refused set sends nothing new.
        const QString sent = f.text("edCmdTX");
        QVERIFY(f.click("btnNFCSet"));
        QVERIFY2(f.window->statusText().startsWith(QStringLiteral("Card/Phone")), qPrintable(f.window->statusText()));
        QCOMPARE(f.text("edCmdTX"), sent);
    }

    void ndefReads_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("tx");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("text");
        // The offset is sent as two bytes: 0 as 00 00, 9 as 00 09 and 300 as 01 2C, since 300 =
        // 0x012C.
        QTest::newRow("tag at 0") << QStringList { "--card", "ntag" } << "0"
                                  << "05 00 0C 80 00 04 12 00 00 00 00 00 00 00 00 "
                                  << "000FD1010B5402656E51334C2D303030"
                                  << "Q3L-000";
        QTest::newRow("tag at 9") << QStringList { "--card", "ntag" } << "9"
                                  << "05 00 0C 80 00 04 12 00 09 00 00 00 00 00 00 "
                                  << "51334C2D303030310000000000000000"
                                  << "Q3L-0001";
        // A 32-byte read with non-ASCII text shows that the text box decodes UTF-8.
        QTest::newRow("phone, 32 bytes") << QStringList { "--card", "phone", "--ndef-32", "--ndef-text", "Grüße" } << "0"
                                         << "05 00 0C 80 00 04 12 00 00 00 00 00 00 00 00 "
                                         << "000ED1010A5402656E4772C3BCC39F6500000000000000000000000000000000"
                                         << "Grüße";
        // Past the end of the message the read returns zeros and the text box is left empty.
        QTest::newRow("offset 300") << QStringList { "--card", "phone" } << "300"
                                    << "05 00 0C 80 00 04 12 01 2C 00 00 00 00 00 00 "
                                    << "00000000000000000000000000000000"
                                    << "";
    }
    void ndefReads()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, offset);
        SimProcess sim;
        QVERIFY2(sim.start(options), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        // Stale text shows that each read overwrites the text box, even with nothing.
        f.setText("edNFCReadAscii", QStringLiteral("stale"));
        f.setText("edNFCBlock", offset);
        QVERIFY(f.click("btnNFCRead"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // QTEST compares against the column of the same name in the current row.
        QTEST(f.text("edCmdTX"), "tx");
        QTEST(f.text("edNFCRead"), "data");
        QTEST(f.text("edNFCReadAscii"), "text");
    }

    void ndefReadWithoutSourceFails()
    {
        SimProcess sim;
        // A MIFARE card offers no NDEF message, so the read ends in "Command error!" with the data
        // box empty.
        QVERIFY2(sim.start({ "--card", "m1" }), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        QVERIFY(f.click("btnNFCRead"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command error!"));
        QVERIFY(f.text("edNFCRead").isEmpty());
    }

    void wiegandChannel2()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        QCOMPARE(f.text("edWieId2"), QStringLiteral("0002"));
        f.setText("edWieId2", "42");
        QVERIFY(f.click("btnWieID"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // The typed 42 is taken as decimal and sent as 00 2A, since 42 = 0x2A, then shown back
        // padded to four digits.
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 02 11 01 00 2A 00 00 00 00 00 "));
        QCOMPARE(f.get<QLabel>("pnWieSn2")->text(), QStringLiteral("A3550001"));
        QCOMPARE(f.text("edWieId2"), QStringLiteral("0042"));

        // A fresh window reads the stored ID and serial back from the simulator.
        WindowFixture g;
        g.open();
        g.useSim(sim, true);
        QVERIFY(g.click("btnWieGetID"));
        QCOMPARE(g.text("edWieId2"), QStringLiteral("0042"));
        QCOMPARE(g.get<QLabel>("pnWieSn2")->text(), QStringLiteral("A3550001"));
    }

    void pollingTestPulsesOutputs()
    {
        SimProcess sim;
        // The simulator reports a card on channel 2.
        QVERIFY2(sim.start({ "--poll", "card,ch=2,every=10" }), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        Traffic traffic;
        traffic.record(f.window->transaction());
        // DO Test with delay 3 makes the page pulse outputs when a card is read.
        f.check("chkWieDoTest", true);
        f.setText("edWieTestDelay", "3");
        auto *button = f.get<QAbstractButton>("btnWieCard");
        button->click();
        // While the test runs the button cancels it, and the port, connect and ID controls are
        // locked.
        QCOMPARE(button->text(), QStringLiteral("Cancel Read"));
        QVERIFY(!f.get("pcPort")->isEnabled());
        QVERIFY(!f.get("btnConnect")->isEnabled());
        QVERIFY(!f.get("gbWieID")->isEnabled());

        const QByteArray on = hex("00 00 00 0A 00 00 00 00");
        const QByteArray off = hex("00 00 00 00 00 00 00 00");
        // The output command with the on payload marks the point where a card was seen.
        QVERIFY(QTest::qWaitFor([&] { return traffic.find(0x1001, on) >= 0; }, 20000));
        QCOMPARE(f.get<QLabel>("pnWieCard2")->text(), QStringLiteral("UID:00000000C3B2A104"));
        // Only the channel that read a card turns yellow; channel 1 keeps its sky-blue background.
        QCOMPARE(panelColor(f, "pnWieCard2"), QColor(0xFF, 0xFF, 0x00));
        QCOMPARE(panelColor(f, "pnWieCard1"), kSkyBlue);
        QVERIFY(f.get<QCheckBox>("chkWieDo2")->isChecked());
        QVERIFY(f.get<QCheckBox>("chkWieDo4")->isChecked());
        QVERIFY(!f.get<QCheckBox>("chkWieDo1")->isChecked());

        // Another command while the test holds the link is refused; the test goes on.
        f.get<QAbstractButton>("btnGetExciter")->click();
        // The exciter read is refused with the link-held text, and its command never appears in
        // the requests.
        QTRY_COMPARE_WITH_TIMEOUT(f.window->statusText(), f.window->Text(TextLinkHeld), 5000);
        QCOMPARE(traffic.find(0x0291), -1);

        const qsizetype pulse = traffic.find(0x1001, on);
        // Searches for the off write only after the on write, so an earlier off cannot match.
        QVERIFY(QTest::qWaitFor([&] { return traffic.find(0x1001, off, pulse) >= 0; }, 20000));
        const qsizetype release = traffic.find(0x1001, off, pulse);
        // Exactly three 0x0101 requests are expected between switching the outputs on and off.
        QCOMPARE(traffic.countBetween(0x0101, pulse, release), 3);
        QVERIFY(!f.get<QCheckBox>("chkWieDo2")->isChecked());
        QVERIFY(!f.get<QCheckBox>("chkWieDo4")->isChecked());
        // The Wiegand tab stays current during the test.
        QCOMPARE(f.get<QTabWidget>("pcMain")->currentWidget(), f.get("tsWie"));

        // The second click cancels; once idle the link is closed and the locked controls are
        // enabled again.
        button->click();
        QCOMPARE(button->text(), QStringLiteral("Auto Read"));
        QVERIFY(QTest::qWaitFor([&] { return !f.window->isBusy(); }, 10000));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QVERIFY(!f.window->linkOpen());
        QVERIFY(f.get("pcPort")->isEnabled());
        QVERIFY(f.get("btnConnect")->isEnabled());
        QVERIFY(f.get("gbWieID")->isEnabled());
    }

    void pollingTestKeypadOnCh1()
    {
        SimProcess sim;
        // A keypad entry on channel 1, over the pseudo-terminal.
        QVERIFY2(sim.start({ "--poll", "keys=1234567890ABCDEF,ch=1,every=2" }), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, false);
        auto *button = f.get<QAbstractButton>("btnWieCard");
        button->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.get<QLabel>("pnWieCard1")->text(), QStringLiteral("KEY:1234567890ABCDEF"), 20000);
        // No "DO Test": the outputs stay as they are.
        QVERIFY(!f.get<QCheckBox>("chkWieDo1")->isChecked());
        button->click();
        QVERIFY(QTest::qWaitFor([&] { return !f.window->isBusy(); }, 10000));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
    }

    void pollingTestWithoutAnswers()
    {
        SimProcess sim;
        QVERIFY2(sim.start({ "--fault", "silent,cmd=0x0101" }), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        Traffic traffic;
        traffic.record(f.window->transaction());
        auto *button = f.get<QAbstractButton>("btnWieCard");
        button->click();
        // Waits for two requests so that at least one unanswered 0x0101 has gone out before
        // cancelling.
        QVERIFY(QTest::qWaitFor([&] { return traffic.requests.size() >= 2; }, 20000));
        button->click();
        QVERIFY(QTest::qWaitFor([&] { return !f.window->isBusy(); }, 10000));
        // 14 is the length of "Command error!"; more text may follow it.
        QCOMPARE(f.window->statusText().left(14), QStringLiteral("Command error!"));
        QCOMPARE(button->text(), QStringLiteral("Auto Read"));
    }

    void pollingTestThatCannotOpenReturnsToIdle()
    {
        WindowFixture f;
        f.open();
        // A loopback port nobody listens on.
        f.setText("edIP", QStringLiteral("127.0.0.1"));
        f.setText("edPort", QStringLiteral("1"));
        // Selecting the network tab makes the test connect over TCP to a port with no listener.
        f.get<QTabWidget>("pcPort")->setCurrentWidget(f.get("tsNet"));
        auto *button = f.get<QAbstractButton>("btnWieCard");
        button->click();
        QVERIFY(QTest::qWaitFor([&] { return !f.window->isBusy(); }, 15000));
        // 300 is the beep frequency every failure case in this file expects.
        QCOMPARE(f.window->beeper().lastFrequency(), 300);
        QCOMPARE(button->text(), QStringLiteral("Auto Read"));
        QVERIFY(f.get("pcPort")->isEnabled());
        QVERIFY(f.get("gbWieID")->isEnabled());
        // Idle again: the next press starts a new test instead of stopping one.
        QVERIFY(!f.window->findChild<WiegandPage *>()->testRunning());
    }

    void closingEndsThePollingTest()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        Traffic traffic;
        traffic.record(f.window->transaction());
        f.get<QAbstractButton>("btnWieCard")->click();
        QVERIFY(QTest::qWaitFor([&] { return traffic.requests.size() >= 2; }, 20000));
        // Closing during a running test must stop it, close the link and unlock the port controls.
        f.window->close();
        QVERIFY(QTest::qWaitFor([&] { return !f.window->isVisible(); }, 10000));
        QVERIFY(!f.window->isBusy());
        QVERIFY(!f.window->linkOpen());
        QVERIFY(f.get<QWidget>("pcPort")->isEnabled());
    }

    void exciterSettings()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        QCOMPARE(f.get<QComboBox>("cmbExciterMode")->currentText(), QStringLiteral("Slave"));
        f.get<QComboBox>("cmbExciterMode")->setCurrentIndex(1);
        f.setText("edExciterDelay", "15");
        f.setText("edExciterLoop", "400");
        f.setText("edExciterPower", "200");
        QVERIFY(f.click("btnSetExciter"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // Mode 1, delay 15, loop 400 and power 200 go out as 01, 00 0F, 01 90 and C8.
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 02 91 00 01 00 0F 01 90 C8 00 "));

        WindowFixture g;
        g.open();
        g.useSim(sim, true);
        QVERIFY(g.click("btnGetExciter"));
        QCOMPARE(g.get<QComboBox>("cmbExciterMode")->currentIndex(), 1);
        QCOMPARE(g.text("edExciterDelay"), QStringLiteral("15"));
        QCOMPARE(g.text("edExciterLoop"), QStringLiteral("400"));
        QCOMPARE(g.text("edExciterPower"), QStringLiteral("200"));

        // Preset #3 of four: the power typed, the rest from the preset; the reply fills the box.
        g.setText("edExciterPower", "100");
        QVERIFY(g.click("btnSetExciter43"));
        QCOMPARE(g.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 02 91 00 00 00 1E 00 3C 64 00 "));
        QCOMPARE(g.get<QComboBox>("cmbExciterMode")->currentIndex(), 0);
        QCOMPARE(g.text("edExciterDelay"), QStringLiteral("30"));
        QCOMPARE(g.text("edExciterLoop"), QStringLiteral("60"));

        g.setText("edExID", "abcd");
        QVERIFY(g.click("btnSetExID"));
        // The area ID is read as hex, abcd going out as AB CD; the read below overwrites 0001 and
        // shows it in upper case.
        QCOMPARE(g.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 02 93 AB CD 00 00 00 00 00 00 "));
        g.setText("edExID", "0001");
        QVERIFY(g.click("btnGetExID"));
        QCOMPARE(g.text("edExID"), QStringLiteral("ABCD"));

        QVERIFY(g.click("btnExciterSync"));
        QCOMPARE(g.window->statusText(), QStringLiteral("Command ok."));
        // Sync sends the command with no payload bytes.
        QCOMPARE(g.text("edCmdTX"), QStringLiteral("05 00 04 80 00 02 92 "));
    }

    void exciterSyncWithSilentReaderFails()
    {
        SimProcess sim;
        // Only the sync command goes unanswered, so sync alone fails with the error beep.
        QVERIFY2(sim.start({ "--fault", "silent,cmd=0x0292" }), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        QVERIFY(f.click("btnExciterSync"));
        QVERIFY2(f.window->statusText().startsWith(QStringLiteral("Command error!")), qPrintable(f.window->statusText()));
        QCOMPARE(f.window->beeper().lastFrequency(), 300);
    }

    void typedValuesThatDoNotConvertAreRefused_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        // Two bytes where a 16-byte block is needed.
        QTest::newRow("NTAG data too short") << "btnNWrite"
                                             << "edNWrite"
                                             << "0011"
                                             << "Write Block Data";
        // G is not a hex digit.
        QTest::newRow("site ID") << "btnNFCSet"
                                 << "edNFCSiteId"
                                 << "0000001G"
                                 << "Site ID";
        QTest::newRow("SID key") << "btnNFCSet"
                                 << "edNFCSidKey"
                                 << "5D2AE8C4917B3F0Z"
                                 << "SID KEY";
        // The second character is the letter O, not zero.
        QTest::newRow("offset") << "btnNFCRead"
                                << "edNFCBlock"
                                << "1O"
                                << "Offset";
        // 65536 is one past the largest 16-bit value.
        QTest::newRow("offset past 16 bits") << "btnNFCRead"
                                             << "edNFCBlock"
                                             << "65536"
                                             << "Offset";
        QTest::newRow("channel-2 ID") << "btnWieID"
                                      << "edWieId2"
                                      << "70000"
                                      << "ID #2";
        // 200 went out as one byte above; 300 and 256 do not fit in one.
        QTest::newRow("power 300") << "btnSetExciter"
                                   << "edExciterPower"
                                   << "300"
                                   << "Power";
        QTest::newRow("loop") << "btnSetExciter"
                              << "edExciterLoop"
                              << "3O"
                              << "Loop";
        // An empty box is refused too, quoted as "".
        QTest::newRow("delay") << "btnSetExciter"
                               << "edExciterDelay"
                               << ""
                               << "Delay";
        QTest::newRow("preset power") << "btnSetExciter41"
                                      << "edExciterPower"
                                      << "256"
                                      << "Power";
        // Five hex digits do not fit in the two bytes the area ID takes.
        QTest::newRow("area ID") << "btnSetExID"
                                 << "edExID"
                                 << "12345"
                                 << "Area ID";
    }
    void typedValuesThatDoNotConvertAreRefused()
    {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, caption);
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.setText(qPrintable(field), value);
        QVERIFY(f.click(qPrintable(button)));
        const QString status = f.window->statusText();
        // The status starts with the caption of the field that failed.
        QVERIFY2(status.startsWith(caption), qPrintable(status));
        // The SID key must not be echoed in the status; every other field quotes the value
        // refused.
        if (field == QLatin1String("edNFCSidKey"))
            QVERIFY2(!status.contains(QStringLiteral("5D2AE8")), qPrintable(status));
        else
            QVERIFY2(status.contains(QStringLiteral("\"%1\"").arg(value)), qPrintable(status));
        // Nothing is sent, the link is never opened and the error beep sounds.
        QVERIFY(f.text("edCmdTX").isEmpty());
        QVERIFY(!f.window->linkOpen());
        QCOMPARE(f.window->beeper().lastFrequency(), 300);
    }
};

QTEST_MAIN(TestNfcPages)
#include "test_nfc_pages.moc"

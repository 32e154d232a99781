// Auto-send, output interface, input/output configuration and "Set DO" through the real window
// against the simulated reader.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "widgets.h"
#include "windowfixture.h"

using namespace q3l;

namespace {
// The auto-send check boxes in a fixed order; checkedOf keeps this order, so every expected list
// below must name its boxes in the same order.
const QStringList kAutoFlags { "chkAutoEN", "chkAutoTIME", "chkAutoDI", "chkAutoID", "chkAutoSN", "chkAutoASC", "chkAutoAes", "chkAutoEXIT",
    "chkAutoCLR", "chkAutoCRC" };

// Returns the names from the list whose check box is checked, in the list's order, so a QCOMPARE
// against a literal list also checks order; each box is looked up by object name through the
// fixture.
QStringList checkedOf(const WindowFixture &f, const QStringList &names)
{
    QStringList on;
    for (const QString &name : names) {
        if (f.get<QCheckBox>(qPrintable(name))->isChecked())
            on << name;
    }
    return on;
}

// Builds object names by appending each channel number to the prefix, e.g. ("chkDI", {1, 3, 16})
// gives chkDI1, chkDI3, chkDI16.
QStringList numbered(const char *prefix, std::initializer_list<int> channels)
{
    QStringList out;
    for (int k : channels)
        out << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(k);
    return out;
}

// The sixteen names prefix1 to prefix16, used for the per-channel boxes of the I/O pages.
QStringList allOf(const char *prefix)
{
    return numbered(prefix, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 });
}
} // namespace

// Each test starts its own simulator and opens windows on it; a second window on the same
// simulator reads back what the first one set, so a round trip passes through the simulated reader
// and not through the first window's controls.
class TestReaderSettings : public QObject
{
    Q_OBJECT
private slots:
    // Runs the auto-send round trip once over TCP and once over the pseudo-terminal; the row value
    // is useSim's second argument.
    void autoSendRoundTrip_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("tcp") << true;
        QTest::newRow("pty") << false;
    }
    // Checks the defaults, the two presets, the frame Set sends, and that Get in a second window
    // restores flags, delay and heartbeat.
    void autoSendRoundTrip()
    {
        QFETCH(bool, tcp);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, tcp);
        // Defaults of a freshly opened window before any command has been sent.
        QCOMPARE(f.text("edAutoModeDelay"), QStringLiteral("10"));
        QCOMPARE(f.text("edAutoHeartbeat"), QStringLiteral("0"));

        // The presets fill the controls and send nothing.
        f.get<QAbstractButton>("btnAutoQ1")->click();
        // After preset Q1, exactly these three flags are checked.
        QCOMPARE(checkedOf(f, kAutoFlags), (QStringList { "chkAutoEN", "chkAutoID", "chkAutoASC" }));
        f.get<QAbstractButton>("btnAutoQ2")->click();
        // The transmit field is still empty after both presets, which shows that neither preset
        // sent a frame.
        QVERIFY(f.text("edCmdTX").isEmpty());
        QCOMPARE(checkedOf(f, kAutoFlags), (QStringList { "chkAutoEN", "chkAutoID", "chkAutoAes", "chkAutoCRC" }));
        QCOMPARE(f.text("edAutoHeartbeat"), QStringLiteral("50"));
        // Only the Set button sends; edCmdTX shows the transmitted frame as hex pairs, trailing
        // space included.
        QVERIFY(f.click("btnSetAutoMode"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 01 10 88 21 00 0A 00 32 00 00 "));

        // A fresh window reads back what the reader stored; boxes of clear bits are cleared.
        WindowFixture g;
        g.open();
        g.useSim(sim, tcp);
        // Every box is checked first, so the read-back has to clear the boxes whose bits are
        // clear, not merely leave them as they were.
        for (const QString &name : kAutoFlags)
            g.check(qPrintable(name), true);
        QVERIFY(g.click("btnGetAutoMode"));
        QCOMPARE(g.window->statusText(), QStringLiteral("Command ok."));
        // Get sends a short request that carries no data.
        QCOMPARE(g.text("edCmdTX"), QStringLiteral("05 00 04 80 00 01 10 "));
        QCOMPARE(checkedOf(g, kAutoFlags), (QStringList { "chkAutoEN", "chkAutoID", "chkAutoAes", "chkAutoCRC" }));
        QCOMPARE(g.text("edAutoModeDelay"), QStringLiteral("10"));
        QCOMPARE(g.text("edAutoHeartbeat"), QStringLiteral("50"));

        // Flags 00 00 clear every box, "AES-128" included.
        g.setText("edCommandSend", "0110");
        g.setText("edCommandSendData", "0000001400000000");
        QVERIFY(g.click("btnSendCommand"));
        QVERIFY(g.click("btnGetAutoMode"));
        QVERIFY(checkedOf(g, kAutoFlags).isEmpty());
        // The delay now reads 20, not the 10 stored earlier, so Get takes it from the reply.
        QCOMPARE(g.text("edAutoModeDelay"), QStringLiteral("20"));
    }

    // Each row puts one unusable value into one field and names the caption the error status must
    // start with.
    void numbersThatDoNotConvertAreRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        QTest::newRow("delay with letters") << "edAutoModeDelay"
                                            << "1O"
                                            << "Delay";
        QTest::newRow("empty heartbeat") << "edAutoHeartbeat"
                                         << ""
                                         << "Heartbeat";
        QTest::newRow("negative delay") << "edAutoModeDelay"
                                        << "-1"
                                        << "Delay";
        QTest::newRow("heartbeat beyond 16 bits") << "edAutoHeartbeat"
                                                  << "70000"
                                                  << "Heartbeat";
    }
    // The status must start with the caption and quote the bad value, e.g. Heartbeat and "70000".
    // Nothing may be sent, the link must not stay open, and the beeper's last tone must be 300.
    void numbersThatDoNotConvertAreRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, caption);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        // Preset Q2 fills every auto-send field with usable values, so the row's field is the only
        // bad one.
        f.get<QAbstractButton>("btnAutoQ2")->click();
        f.setText(qPrintable(field), value);
        QVERIFY(f.click("btnSetAutoMode"));
        const QString status = f.window->statusText();
        QVERIFY2(status.startsWith(caption) && status.contains(QStringLiteral("\"%1\"").arg(value)), qPrintable(status));
        QVERIFY(f.text("edCmdTX").isEmpty());
        QVERIFY(!f.window->linkOpen());
        QCOMPARE(f.window->beeper().lastFrequency(), 300);
    }

    // Sets mode, both bit lengths, the input function and two option boxes over the
    // pseudo-terminal, then reads them back over TCP in a second window, then feeds values the
    // lists do not contain.
    void interfaceRoundTrip()
    {
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, false);
        auto *mode = f.get<QComboBox>("cmbInterface");
        auto *wiegand = f.get<QComboBox>("cmbWieBits");
        auto *rs485 = f.get<QComboBox>("cmbRS485Bits");
        auto *input = f.get<QComboBox>("cmbWieDI");
        // Defaults of a fresh window.
        QCOMPARE(mode->currentText(), QStringLiteral("AUTO"));
        QCOMPARE(wiegand->currentText(), QStringLiteral("26 bits"));
        QCOMPARE(rs485->currentText(), QStringLiteral("64 bits"));
        QCOMPARE(input->currentText(), QStringLiteral("LEDGI"));

        // On a non-editable combo box, setCurrentText selects only an item it already lists, so
        // these strings must match its entries exactly.
        mode->setCurrentText(QStringLiteral("RS485"));
        wiegand->setCurrentText(QStringLiteral("66 bits"));
        rs485->setCurrentText(QStringLiteral("128 bits"));
        input->setCurrentText(QStringLiteral("BEEPI"));
        f.check("chkRUID", true);
        f.check("chkCDEC", true);
        QVERIFY(f.click("btnSetInterface"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 02 02 01 42 80 03 02 00 00 00 "));

        // This window connects over TCP while f used the pseudo-terminal; both links reach the one
        // simulated reader and its stored setting.
        WindowFixture g;
        g.open();
        g.useSim(sim, true);
        QVERIFY(g.click("btnGetInterface"));
        QCOMPARE(g.get<QComboBox>("cmbInterface")->currentText(), QStringLiteral("RS485"));
        QCOMPARE(g.get<QComboBox>("cmbWieBits")->currentText(), QStringLiteral("66 bits"));
        QCOMPARE(g.get<QComboBox>("cmbRS485Bits")->currentText(), QStringLiteral("128 bits"));
        QCOMPARE(g.get<QComboBox>("cmbWieDI")->currentText(), QStringLiteral("BEEPI"));
        QVERIFY(g.get<QCheckBox>("chkRUID")->isChecked() && g.get<QCheckBox>("chkCDEC")->isChecked());

        // Values the lists lack: unlisted bit lengths fall back to "26 bits" and "64 bits"; an
        // unknown mode or input function leaves its list as it was; option bit 1 alone.
        g.setText("edCommandSend", "0202");
        // Writing the raw data through the command panel lets values that no control could produce
        // reach the Get handler.
        g.setText("edCommandSendData", "071B300209000000");
        QVERIFY(g.click("btnSendCommand"));
        QVERIFY(g.click("btnGetInterface"));
        QCOMPARE(g.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(g.get<QComboBox>("cmbInterface")->currentText(), QStringLiteral("RS485"));
        QCOMPARE(g.get<QComboBox>("cmbWieBits")->currentText(), QStringLiteral("26 bits"));
        QCOMPARE(g.get<QComboBox>("cmbRS485Bits")->currentText(), QStringLiteral("64 bits"));
        QCOMPARE(g.get<QComboBox>("cmbWieDI")->currentText(), QStringLiteral("BEEPI"));
        // The two option boxes follow separate bits, so one clears while the other stays checked.
        QVERIFY(!g.get<QCheckBox>("chkRUID")->isChecked());
        QVERIFY(g.get<QCheckBox>("chkCDEC")->isChecked());
    }

    // Checks the DI, DO and LINK row buttons, a Set/Get round trip of the I/O configuration, and
    // that the hidden mode lists are read and sent back.
    void ioConfigRoundTripAndRowButtons()
    {
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        // Both mode lists are hidden, yet the end of this test shows that they still travel in Get
        // and Set.
        QVERIFY(f.get("cmbDIMode")->isHidden() && f.get("cmbDOMode")->isHidden());

        // "DI", "DO", "LINK": all on when the first box is clear, all off when it is checked.
        for (const char *button : { "btnDINONC", "btnDONONC", "btnDIDOLink" }) {
            // From the default state, two clicks go all on and then all off, leaving every row
            // cleared, as the all-on result of the next DO click confirms.
            f.get<QAbstractButton>(button)->click();
            f.get<QAbstractButton>(button)->click();
        }
        f.get<QAbstractButton>("btnDONONC")->click();
        QCOMPARE(checkedOf(f, allOf("chkDON")), allOf("chkDON"));
        // With only the first box cleared, the next click switches all sixteen on, though fifteen
        // are already checked: the choice rests on the first box alone.
        f.check("chkDON1", false);
        f.get<QAbstractButton>("btnDONONC")->click();
        QCOMPARE(checkedOf(f, allOf("chkDON")), allOf("chkDON"));
        f.get<QAbstractButton>("btnDONONC")->click();
        QVERIFY(checkedOf(f, allOf("chkDON")).isEmpty());

        // Only these five boxes are checked before Set, and the DON row is all clear.
        for (const char *name : { "chkDI1", "chkDI3", "chkDI16", "chkLINK2", "chkDI1DoAll" })
            f.check(name, true);
        QVERIFY(f.click("btnSetDIDONoNc"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 10 02 00 80 80 05 00 00 00 02 "));

        WindowFixture g;
        g.open();
        g.useSim(sim, true);
        // Boxes checked beforehand must be cleared by Get when the reply has their bits clear.
        g.check("chkDON5", true);
        g.check("chkDI2DoLink", true);
        QVERIFY(g.click("btnGetDIDONoNc"));
        QCOMPARE(g.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(checkedOf(g, allOf("chkDI")), numbered("chkDI", { 1, 3, 16 }));
        QVERIFY(checkedOf(g, allOf("chkDON")).isEmpty());
        QCOMPARE(checkedOf(g, allOf("chkLINK")), numbered("chkLINK", { 2 }));
        QVERIFY(g.get<QCheckBox>("chkDI1DoAll")->isChecked());
        QVERIFY(!g.get<QCheckBox>("chkDI2DoLink")->isChecked());

        // The hidden modes travel too.
        g.setText("edCommandSend", "1002");
        // The raw data sets the hidden mode lists and chkDI2DoLink, which Get then shows.
        g.setText("edCommandSendData", "0141000000000000");
        QVERIFY(g.click("btnSendCommand"));
        QVERIFY(g.click("btnGetDIDONoNc"));
        QCOMPARE(g.get<QComboBox>("cmbDIMode")->currentText(), QStringLiteral("Hold"));
        QCOMPARE(g.get<QComboBox>("cmbDOMode")->currentText(), QStringLiteral("Restore"));
        QVERIFY(g.get<QCheckBox>("chkDI2DoLink")->isChecked());
        QVERIFY(g.click("btnSetDIDONoNc"));
        // The Set frame ends with the command and the same eight data bytes written raw above, so
        // every field read back is carried into the next Set.
        QVERIFY2(g.text("edCmdTX").endsWith(QLatin1String("10 02 01 41 00 00 00 00 00 00 ")), qPrintable(g.text("edCmdTX")));
    }

    // The simulator's inputs option goes with the expected white lamps 1, 3 and 16; every other
    // lamp must be red.
    void setOutputsFromEitherPage()
    {
        SimProcess sim;
        QVERIFY(sim.start({ "--inputs", "8005" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.check("chkDO1", true);
        f.check("chkDO16", true);
        QVERIFY(f.click("btnSetDO"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 10 01 00 00 80 01 00 00 00 00 "));
        QStringList white;
        for (int k = 1; k <= 16; ++k) {
            // Every DI lamp must be white or red, and the white ones are collected in channel
            // order 1 to 16.
            const QColor lamp = f.get<ShapeIndicator>(qPrintable(QStringLiteral("shDI%1").arg(k)))->color();
            QVERIFY(lamp == Qt::white || lamp == Qt::red);
            if (lamp == Qt::white)
                white << QString::number(k);
        }
        QCOMPARE(white, (QStringList { "1", "3", "16" }));

        // "Toggle" and "Set DO" of the SID Card page work on the DI/DO page's outputs; the
        // reply sets the boxes.
        f.get<QAbstractButton>("btnDoToggle2")->click();
        QVERIFY(checkedOf(f, allOf("chkDO")).isEmpty());
        f.get<QAbstractButton>("btnDoToggle2")->click();
        QCOMPARE(checkedOf(f, allOf("chkDO")), allOf("chkDO"));
        f.check("chkDO2", false);
        // The raw command first gives the reader a different output state than the boxes hold.
        f.setText("edCommandSend", "1001");
        f.setText("edCommandSendData", "0000000300000000");
        QVERIFY(f.click("btnSendCommand"));
        // The SID Card page's Set DO sends the DI/DO page's boxes, all but DO2, not the raw state,
        // and the boxes after the reply match what was sent.
        QVERIFY(f.click("btnSetDO2"));
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 10 01 00 00 FF FD 00 00 00 00 "));
        QCOMPARE(checkedOf(f, allOf("chkDO")), numbered("chkDO", { 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 }));
    }

    // Each row names a command, the button that sends it, and a box whose state must survive the
    // failed exchange.
    void wrongReplyCountKeepsControls_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field"); // a check box that must keep its state
        QTest::newRow("auto-send get") << "0x0110"
                                       << "btnGetAutoMode"
                                       << "chkAutoAes";
        QTest::newRow("auto-send set") << "0x0110"
                                       << "btnSetAutoMode"
                                       << "chkAutoAes";
        QTest::newRow("interface get") << "0x0202"
                                       << "btnGetInterface"
                                       << "chkRUID";
        QTest::newRow("configuration get") << "0x1002"
                                           << "btnGetDIDONoNc"
                                           << "chkDI7";
        QTest::newRow("set outputs") << "0x1001"
                                     << "btnSetDO"
                                     << "chkDO7";
    }
    // With the simulator's ack fault on the row's command, the window must report Command error!,
    // keep the box checked, and not leave the link open.
    void wrongReplyCountKeepsControls()
    {
        QFETCH(QString, command);
        QFETCH(QString, button);
        QFETCH(QString, field);
        SimProcess sim;
        // The command keeps its 0x prefix inside the fault option text.
        QVERIFY(sim.start({ "--fault", "ack,cmd=" + command }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.check(qPrintable(field), true);
        QVERIFY(f.click(qPrintable(button)));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command error!"));
        QVERIFY(f.get<QCheckBox>(qPrintable(field))->isChecked());
        QVERIFY(!f.window->linkOpen());
    }

    // Output boxes from several pages; each one becomes its own row.
    void everyOutputBoxCountsAChange_data()
    {
        QTest::addColumn<QString>("box");
        for (const char *name : { "chkDO1", "chkDO16", "chkDoDemo", "chkDoInv", "chkDoDemo2", "chkDoInv2", "chkCardDo1", "chkCardDo4",
                 "chkWieDo2", "chkWieDoTest" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    // No simulator is needed, because only the window's own counter is checked.
    void everyOutputBoxCountsAChange()
    {
        // Also a change made by the program, and a change back.
        QFETCH(QString, box);
        WindowFixture f;
        f.open();
        // This is a reference to the window's counters, so the test resets and reads the live
        // value.
        OutputCounters &counters = f.window->counters();
        for (bool on : { true, false }) {
            // The counter is reset before each change, so each change is counted on its own, the
            // change back included.
            counters.DoChangeCounter = 0;
            f.check(qPrintable(box), on);
            // Each output box change, made by the program through check, adds exactly three.
            QCOMPARE(counters.DoChangeCounter, 3);
        }
        // Boxes that are not outputs leave it alone.
        counters.DoChangeCounter = 0;
        f.check("chkDI1", true);
        f.check("chkRUID", true);
        QCOMPARE(counters.DoChangeCounter, 0);
    }
};

// The tests need real widgets, so the generated main runs them inside a widget application.
QTEST_MAIN(TestReaderSettings)
#include "test_readersettings.moc"

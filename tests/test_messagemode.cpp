// LED/buzzer message mode and reader actions: payloads, replies, and the page against the
// simulated reader.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "messagemode.h"
#include "testbytes.h"
#include "windowfixture.h"

using namespace q3l;

// The encoders and decoders are checked against hand-written bytes, then the LED/buzzer page is
// checked against a simulated reader over TCP and over a pty.
class TestMessageMode : public QObject
{
    Q_OBJECT
private slots:
    void encodeMode_data()
    {
        QTest::addColumn<int>("led");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("mute");
        QTest::addColumn<int>("ledDelay");
        QTest::addColumn<int>("beepDelay");
        QTest::addColumn<QByteArray>("payload");
        // Mode byte = LED index | 0x80 if active | 0x40 if mute: 3 | 0x80 | 0x40 = 0xC3. Each
        // delay is a big-endian 16-bit word (30 → 00 1E, 999 → 03 E7), and two zero bytes close
        // the payload.
        QTest::newRow("blue, active, mute") << 3 << true << true << 30 << 30 << hex("00 C3 00 1E 00 1E 00 00");
        QTest::newRow("defaults") << 1 << false << false << 30 << 30 << hex("00 01 00 1E 00 1E 00 00");
        QTest::newRow("off, mute only, wide delays") << 0 << false << true << 999 << 65535 << hex("00 40 03 E7 FF FF 00 00");
    }
    void encodeMode()
    {
        QFETCH(int, led);
        QFETCH(bool, active);
        QFETCH(bool, mute);
        QFETCH(int, ledDelay);
        QFETCH(int, beepDelay);
        QFETCH(QByteArray, payload);
        const MessageMode mode { led, active, mute, static_cast<quint16>(ledDelay), static_cast<quint16>(beepDelay) };
        QCOMPARE(encodeMessageMode(mode).toHex(' '), payload.toHex(' '));
        // What the reader stores comes back the same way.
        const QByteArray reply = hex("06 00 0C 80 00 02 04") + payload;
        // The decoder must return a value here; the comparison uses MessageMode's operator==.
        QCOMPARE(*decodeMessageMode(reinterpret_cast<const std::uint8_t *>(reply.constData()), 15), mode);
    }

    void decodeMode_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("led");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("mute");
        QTest::addColumn<int>("ledDelay");
        QTest::newRow("mode byte 0x42") << hex("06 00 0C 80 00 02 04 00 42 00 1E 00 1E 00 00") << true << 2 << false << true << 30;
        // Only the low byte of the mode word counts: 0x81 gives LED 1, active and not mute, and FF
        // FF gives a delay of 65535.
        QTest::newRow("high byte ignored") << hex("06 00 0C 80 00 02 04 FF 81 FF FF 00 1E 00 00") << true << 1 << true << false << 65535;
        // Only the head, with 04 where the other rows have 0C: decoding gives no value.
        QTest::newRow("wrong count") << hex("06 00 04 80 00 02 04") << false << 0 << false << false << 0;
    }
    void decodeMode()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        // The QByteArray size is narrowed to int for the decoder's length argument.
        const auto mode = decodeMessageMode(reinterpret_cast<const std::uint8_t *>(reply.constData()), static_cast<int>(reply.size()));
        QCOMPARE(mode.has_value(), ok);
        if (!ok)
            return;
        // QTEST compares each field with the data column of the same name in the current row.
        QTEST(mode->ledIndex, "led");
        QTEST(mode->active, "active");
        QTEST(mode->mute, "mute");
        QTEST(int(mode->ledDelay), "ledDelay");
    }

    void actions_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("expected");
        // A signal action starts with the word 00 09, then the mask (LedR | Beep = 0x05, all five
        // bits = 0x1F), then the time as a big-endian word (100 → 00 64).
        QTest::newRow("LED-R and BEEP for 100") << encodeSignalAction(SignalLedR | SignalBeep, 100) << hex("00 09 00 05 00 64 00 00");
        QTest::newRow("all signals") << encodeSignalAction(0x1F, 1) << hex("00 09 00 1F 00 01 00 00");
        // Indexes 0 to 6 go out as their own code; 7 and 8 share code 0x10, with the next word at
        // 1 for index 7 and 0 for index 8.
        QTest::newRow("None") << encodeCommandAction(0) << hex("00 00 00 00 00 00 00 00");
        QTest::newRow("MSG Ok") << encodeCommandAction(1) << hex("00 01 00 00 00 00 00 00");
        QTest::newRow("Error") << encodeCommandAction(6) << hex("00 06 00 00 00 00 00 00");
        QTest::newRow("Sleep ON") << encodeCommandAction(7) << hex("00 10 00 01 00 00 00 00");
        QTest::newRow("Sleep OFF") << encodeCommandAction(8) << hex("00 10 00 00 00 00 00 00");
    }
    void actions()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, expected);
        QCOMPARE(payload.toHex(' '), expected.toHex(' '));
    }

    void pageDefaults()
    {
        WindowFixture f;
        f.open();
        QCOMPARE(f.get<QComboBox>("cmbMessageLed")->currentText(), QStringLiteral("Red(1) LED"));
        QCOMPARE(f.text("edMessageLedDelay"), QStringLiteral("30"));
        QCOMPARE(f.text("edMessageBeepDelay"), QStringLiteral("30"));
        QCOMPARE(f.text("edActTime"), QStringLiteral("100"));
        // Nine commands, starting on "MSG Ok"; index 7 is the entry that sends 00 10 00 01.
        QCOMPARE(f.get<QComboBox>("cmbActionCmd")->count(), 9);
        QCOMPARE(f.get<QComboBox>("cmbActionCmd")->currentText(), QStringLiteral("MSG Ok"));
        QVERIFY(f.get<QCheckBox>("chkActBEEP")->isChecked());
        QVERIFY(f.get<QCheckBox>("chkActLEDG")->isChecked());
        QVERIFY(!f.get<QCheckBox>("chkActLEDR")->isChecked());
        QVERIFY(!f.get<QCheckBox>("chkActiveLed")->isChecked());
    }

    void setThenGetRoundTrip_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("tcp") << true;
        QTest::newRow("pty") << false;
    }
    void setThenGetRoundTrip()
    {
        QFETCH(bool, tcp);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, tcp);

        f.get<QComboBox>("cmbMessageLed")->setCurrentIndex(3);
        f.check("chkActiveLed", true);
        f.check("chkMute", true);
        QVERIFY(f.click("btnSetMessageMode"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // The request frame carries the same 8-byte payload as the "blue, active, mute" encode row
        // behind its 7-byte head.
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 02 04 00 C3 00 1E 00 1E 00 00 "));

        // A fresh window reads back what the reader stored.
        WindowFixture g;
        // A second window with fresh controls on the same simulator, so the values it shows can
        // only come from what the reader stored.
        g.open();
        g.useSim(sim, tcp);
        QVERIFY(g.click("btnGetMessageMode"));
        QCOMPARE(g.window->statusText(), QStringLiteral("Command ok."));
        // The get request is the head alone, with no payload.
        QCOMPARE(g.text("edCmdTX"), QStringLiteral("05 00 04 80 00 02 04 "));
        QCOMPARE(g.get<QComboBox>("cmbMessageLed")->currentIndex(), 3);
        QVERIFY(g.get<QCheckBox>("chkActiveLed")->isChecked());
        QVERIFY(g.get<QCheckBox>("chkMute")->isChecked());
        QCOMPARE(g.text("edMessageLedDelay"), QStringLiteral("30"));
    }

    void wideDelayIsShownInFull()
    {
        // A reader may hold a delay wider than the box's typing limit; it is shown whole.
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        // A raw console command writes a mode whose LED delay is FFFF, above what the delay box
        // lets anyone type.
        f.setText("edCommandSend", "0204");
        f.setText("edCommandSendData", "0001FFFF001E0000");
        QVERIFY(f.click("btnSendCommand"));
        QVERIFY(f.click("btnGetMessageMode"));
        QCOMPARE(f.text("edMessageLedDelay"), QStringLiteral("65535"));
    }

    void actionsReachTheReader()
    {
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.check("chkActLEDG", false);
        f.check("chkActLEDR", true);
        QVERIFY(f.click("btnActLED"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 02 01 00 09 00 05 00 64 00 00 "));
        f.get<QComboBox>("cmbActionCmd")->setCurrentIndex(7);
        QVERIFY(f.click("btnActCMD"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 02 01 00 10 00 01 00 00 00 00 "));
    }

    void wrongReplyCountFails()
    {
        // The reader answers the mode request with a bare acknowledge: a failure, controls kept.
        SimProcess sim;
        // With this fault the simulator answers command 0x0204 with a bare acknowledge and no mode
        // bytes.
        QVERIFY(sim.start({ "--fault", "ack,cmd=0x0204" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        // A value typed beforehand shows that the failed get does not overwrite the box.
        f.setText("edMessageLedDelay", "55");
        QVERIFY(f.click("btnGetMessageMode"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command error!"));
        QCOMPARE(f.text("edMessageLedDelay"), QStringLiteral("55"));
        // The set frame uses the same command 0x0204, so the fault makes it fail as well.
        QVERIFY(f.click("btnSetMessageMode"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command error!"));
        QCOMPARE(f.text("edMessageLedDelay"), QStringLiteral("55"));
    }

    void typedValuesThatDoNotConvertAreRefused_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        QTest::newRow("LED delay") << "btnSetMessageMode"
                                   << "edMessageLedDelay"
                                   << "3O"
                                   << "LED Delay";
        QTest::newRow("beep delay") << "btnSetMessageMode"
                                    << "edMessageBeepDelay"
                                    << ""
                                    << "BEEP Delay";
        QTest::newRow("negative delay") << "btnSetMessageMode"
                                        << "edMessageLedDelay"
                                        << "-1"
                                        << "LED Delay";
        QTest::newRow("action time") << "btnActLED"
                                     << "edActTime"
                                     << "1e2"
                                     << "Time";
    }
    void typedValuesThatDoNotConvertAreRefused()
    {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, caption);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.setText(qPrintable(field), value);
        QVERIFY(f.click(qPrintable(button)));
        const QString status = f.window->statusText();
        // The status must start with the field's caption and quote the typed value.
        QVERIFY2(status.startsWith(caption) && status.contains(QStringLiteral("\"%1\"").arg(value)), qPrintable(status));
        QVERIFY(f.text("edCmdTX").isEmpty());
        // The refusal comes before any link is opened, so nothing is sent.
        QVERIFY(!f.window->linkOpen());
        // The refusal also sounds the beeper, and the test expects 300 as its last frequency.
        QCOMPARE(f.window->beeper().lastFrequency(), 300);
    }
};

QTEST_MAIN(TestMessageMode)
#include "test_messagemode.moc"

// The Common page against the simulated reader: reboot and factory default, the reader's line
// speed, device ID on a bus, device name behind its write code, serial number and memory, and
// typed values that are refused before anything is sent.
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

#include "windowfixture.h"

using namespace q3l;

namespace {

// The simulator is started with this code in the device-name tests. It is also the stored
// NameWriteCode where a test wants writing the name to be possible.
const QString kWriteCode = QStringLiteral("5A3CC3A5");

// A window whose settings hold these values (as a technician's settings file would).
void openWithSettings(WindowFixture &f, const QHash<QString, QString> &values)
{
    {
        // The QSettings object is destroyed at the end of the block, which writes the values to
        // the file before the window reads it.
        QSettings store(f.settingsPath(), QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            store.setValue(it.key(), it.value());
    }
    f.open();
}

QString label(const WindowFixture &f, const char *name)
{
    return f.get<QLabel>(name)->text();
}

} // namespace

class TestCommonPage : public QObject
{
    Q_OBJECT
private slots:
    void presetsAndIdSteps()
    {
        WindowFixture f;
        f.open();
        auto *speed = f.get<QComboBox>("cmbSetBaud");
        auto *parity = f.get<QComboBox>("cmbSetParity");
        // The fresh window offers nine speeds and starts at 19200 with even parity. The
        // comparisons after that check that each preset button sets both the speed and the parity.
        QCOMPARE(speed->count(), 9);
        QCOMPARE(speed->currentText(), QStringLiteral("19200"));
        QCOMPARE(parity->currentText(), QStringLiteral("Even Parity"));
        QVERIFY(f.click("btnComm115200"));
        QCOMPARE(speed->currentText() + parity->currentText(), QStringLiteral("115200No Parity"));
        QVERIFY(f.click("btnComm9600"));
        QCOMPARE(speed->currentText() + parity->currentText(), QStringLiteral("9600No Parity"));
        QVERIFY(f.click("btnComm19200"));
        QCOMPARE(speed->currentText() + parity->currentText(), QStringLiteral("19200Even Parity"));

        // "+" has no upper bound and shows the whole number; "-" stops at 1; text that is not
        // a number stays.
        const struct {
            const char *start;
            const char *button;
            const char *result;
        } steps[] = {
            { "9999", "btnIdAdd", "10000" },
            { "65535", "btnIdAdd", "65536" },
            { "2", "btnIdDec", "1" },
            { "1", "btnIdDec", "1" },
            { "0", "btnIdDec", "0" },
            { "1A", "btnIdAdd", "1A" },
            { "", "btnIdDec", "" },
        };
        for (const auto &step : steps) {
            f.setText("edSetID", QString::fromLatin1(step.start));
            QVERIFY(f.click(step.button));
            // The starting text is passed as the failure message, so a failing step names itself.
            QVERIFY2(f.text("edSetID") == QLatin1String(step.result), step.start);
        }
    }

    void rebootAndFactoryDefault_data()
    {
        QTest::addColumn<QStringList>("simOptions");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("actionByte");
        QTest::newRow("reboot") << QStringList() << "btnSetReboot"
                                << "01";
        QTest::newRow("factory default") << QStringList() << "btnSetFactory"
                                         << "02";
        // The reader may restart before it answers.
        QTest::newRow("reboot, reader silent") << QStringList { "--fault", "silent,cmd=0x000F" } << "btnSetReboot"
                                               << "01";
    }
    void rebootAndFactoryDefault()
    {
        QFETCH(QStringList, simOptions);
        QFETCH(QString, button);
        QFETCH(QString, actionByte);
        SimProcess sim;
        QVERIFY2(sim.start(simOptions + QStringList { "--serial", "2355BEEF" }), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        QVERIFY(f.click("btnConnect"));
        QVERIFY(f.click(qPrintable(button)));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // After the connect, frame bytes 7 to 10 carry the serial number 2355BEEF. The last byte
        // is the action: 01 for reboot, 02 for factory default.
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 00 0F 23 55 BE EF 00 00 00 %1 ").arg(actionByte));
        // Both actions close the link afterwards, even when no reply arrived.
        QVERIFY(!f.window->linkOpen());
    }

    void rebootWithoutALinkIsAnOpenError()
    {
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        // The simulator is gone before the click, so opening the link fails and the status reports
        // a connect error.
        sim.stop();
        QVERIFY(f.click("btnSetReboot"));
        QVERIFY2(f.window->statusText().startsWith(QLatin1String("Connect device error!")), qPrintable(f.window->statusText()));
    }

    void setIdOnABusThenTheNewIdAnswers()
    {
        SimProcess sim;
        // Three simulated readers share the link, and rbCmdID with edCmdID "0002" addresses the
        // second. The connect then learns serial 0x23550002.
        QVERIFY(sim.start({ "--readers", "3" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.check("rbCmdID", true);
        f.setText("edCmdID", "0002");
        QVERIFY(f.click("btnConnect"));
        QCOMPARE(f.window->identity().DeviceSerial, 0x23550002U);

        f.setText("edSetID", "300");
        QVERIFY(f.click("btnSetID"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // The frame names the reader by serial 2355 0002 and carries the new ID 300, that is
        // 0x012C.
        QVERIFY2(f.text("edCmdTX").endsWith(QLatin1String(" 23 55 00 02 01 2C 00 00 ")), qPrintable(f.text("edCmdTX")));
        QCOMPARE(int(f.window->identity().DeviceId), 300);
        // After success the window addresses the reader by its new ID, shown with four digits, so
        // the GetSN that follows reaches it as ID 300.
        QCOMPARE(f.text("edCmdID"), QStringLiteral("0300"));

        QVERIFY(f.click("btnGetSN"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(label(f, "pnVER"), QStringLiteral("S/N:23550002  ID:300  VER:0102"));
    }

    void setIdFailureKeepsTheAddress()
    {
        // The reader does not take the request (another serial number): nothing moves.
        SimProcess sim;
        QVERIFY(sim.start({ "--readers", "2" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.check("rbCmdID", true);
        f.setText("edCmdID", "0002");
        QVERIFY(f.click("btnConnect"));
        // The serial number is overwritten so that the frame names another reader, which refuses
        // the request.
        f.window->identity().DeviceSerial = 0x11111111;
        f.setText("edSetID", "7");
        QVERIFY(f.click("btnSetID"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command error!"));
        QCOMPARE(f.text("edCmdID"), QStringLiteral("0002"));
        QCOMPARE(int(f.window->identity().DeviceId), 2);
    }

    void baudSetMovesTheSerialLink_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("pty") << false;
        QTest::newRow("tcp") << true;
    }
    void baudSetMovesTheSerialLink()
    {
        QFETCH(bool, tcp);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, tcp);
        auto *cmbBaudrate = f.get<QComboBox>("cmbBaudrate");
        const QString before = cmbBaudrate->currentText();
        // Going by the results below, index 3 is 38400 and parity index 0 is no parity. Frame
        // bytes 7 to 10 hold 00 00 96 00, and 0x9600 = 38400.
        f.get<QComboBox>("cmbSetBaud")->setCurrentIndex(3);
        f.get<QComboBox>("cmbSetParity")->setCurrentIndex(0);
        QVERIFY(f.click("btnSetBaudrate"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 00 04 00 00 96 00 00 08 01 00 "));
        // Only the serial link follows the reader to the new speed; over TCP the line setting
        // stays as it was.
        QCOMPARE(cmbBaudrate->currentText(), tcp ? before : QStringLiteral("38400,n,8,1"));

        // The next command reaches the reader at its new speed.
        QVERIFY(f.click("btnGetSN"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        if (!tcp) {
            // At the old speed the reader hears nothing it understands.
            cmbBaudrate->setCurrentText(before);
            QVERIFY(f.click("btnGetSN"));
            QCOMPARE(f.window->statusText(), QStringLiteral("Command error!"));
        }
    }

    void deviceNameBehindItsWriteCode_data()
    {
        // The stored code here differs from the simulator's only in the "wrong code" row. Without
        // a code, or with one of six digits, nothing is sent and the status explains why.
        QTest::addColumn<QString>("storedCode"); // "-": no setting
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("sent");
        QTest::newRow("right code") << kWriteCode << "Command ok." << true;
        QTest::newRow("wrong code") << "01020304"
                                    << "Command error!" << true;
        QTest::newRow("no code") << "-"
                                 << "The device name was not written" << false;
        QTest::newRow("code of 6 digits") << "5A3CC3"
                                          << "The device name was not written" << false;
    }
    void deviceNameBehindItsWriteCode()
    {
        QFETCH(QString, storedCode);
        QFETCH(QString, status);
        QFETCH(bool, sent);
        SimProcess sim;
        QVERIFY(sim.start({ "--name-write-code", kWriteCode, "--name", "OLD" }));
        WindowFixture f;
        QHash<QString, QString> settings;
        if (storedCode != QLatin1String("-"))
            settings.insert(QStringLiteral("NameWriteCode"), storedCode);
        openWithSettings(f, settings);
        f.useSim(sim, true);
        f.setText("edDeviceName", "AB");
        QVERIFY(f.click("btnSetDeviceName"));
        QVERIFY2(f.window->statusText().startsWith(status), qPrintable(f.window->statusText()));
        // The status must never show the stored code. The "-" row is exempt, since its marker is
        // no code.
        QVERIFY(!f.window->statusText().contains(storedCode, Qt::CaseInsensitive) || storedCode == QLatin1String("-"));
        QVERIFY(!f.window->linkOpen());
        if (sent) {
            // The code travels but is never shown.
            QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 14 80 00 00 03 ** ** ** ** 41 42 20 20 20 20 20 20 20 20 20 20 "));
        } else {
            QVERIFY(f.text("edCmdTX").isEmpty());
        }
        // The tool reads the code and never writes it.
        QCOMPARE(QSettings(f.settingsPath(), QSettings::IniFormat).value(QStringLiteral("NameWriteCode")).toString(),
            storedCode == QLatin1String("-") ? QString() : storedCode);

        QVERIFY(f.click("btnGetDeviceName"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // The name reads back padded to 12 characters only when the write went through; otherwise
        // the simulator still holds "OLD".
        QCOMPARE(f.text("edDeviceName"), storedCode == kWriteCode ? QStringLiteral("AB          ") : QStringLiteral("OLD"));
    }

    void deviceNameReadBack_data()
    {
        QTest::addColumn<QString>("stored"); // 12 name bytes the reader holds, hex
        QTest::addColumn<QString>("shown");
        QTest::newRow("trailing blanks stay") << "524541444552202020202020"
                                              << "READER      ";
        // A zero byte ends the name: "ABCD" shows, and the bytes after the zero are dropped.
        QTest::newRow("zero after four characters") << "414243440045464748494A4B"
                                                    << "ABCD";
        QTest::newRow("twelve characters") << "4142434445464748494A4B4C"
                                           << "ABCDEFGHIJKL";
        // The bytes are read through a double-byte code page. The two blanks after the characters
        // stay and the zero bytes end the name.
        QTest::newRow("double-byte characters") << "A46AAAF92020000000000000" << QStringLiteral("大門  ");
    }
    void deviceNameReadBack()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.setText("edCommandSend", "0003");
        // Command 0x0003 gets four zero bytes where the write code travels and then the 12 name
        // bytes, so the simulator holds exactly these bytes.
        f.setText("edCommandSendData", QStringLiteral("00000000") + stored);
        QVERIFY(f.click("btnSendCommand"));
        QVERIFY(f.click("btnGetDeviceName"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.text("edDeviceName"), shown);
    }

    void modelNameButton()
    {
        SimProcess sim;
        QVERIFY(sim.start({ "--model", "8141" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        QVERIFY(f.click("btnConnect"));
        f.setText("edDeviceName", "X");
        // The default name comes from the model number 8141 the simulator reported at connect; it
        // replaces whatever was typed.
        QVERIFY(f.click("btnDefDeviceName"));
        QCOMPARE(f.text("edDeviceName"), QStringLiteral("VN42-A5"));
    }

    void serialNumberAndMemory()
    {
        SimProcess sim;
        QVERIFY(sim.start({ "--serial", "2355ABCD", "--id", "5", "--pidcid", "12345678", "--version", "0107", "--fram", "7FC22400",
            "--flash", "00C84099" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        // The label is set first and must stay, which shows GetSN does not write the model label.
        f.get<QLabel>("pnModel")->setText(QStringLiteral("kept"));
        QVERIFY(f.click("btnGetSN"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // GetSN sends command 0x0001 with data 00 01 followed by six zero bytes.
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 00 01 00 01 00 00 00 00 00 00 "));
        QCOMPARE(label(f, "pnVER"), QStringLiteral("S/N:2355ABCD  ID:5  VER:0107"));
        QCOMPARE(label(f, "pnPidCid"), QStringLiteral("PID/CID:12345678"));
        QCOMPARE(label(f, "pnModel"), QStringLiteral("kept"));
        QCOMPARE(f.text("edSnSet"), QStringLiteral("2355ABCD"));
        QCOMPARE(f.text("edPidCidSet"), QStringLiteral("12345678"));
        const DeviceIdentity &id = f.window->identity();
        QCOMPARE(id.DeviceSerial, 0x2355ABCDU);
        QCOMPARE(int(id.DeviceId), 5);
        QCOMPARE(int(id.DeviceVersion), 0x0107);
        QCOMPARE(id.DevicePidCid, 0x12345678U);

        // Commands that name the reader now use the serial number just read.
        QVERIFY(f.click("btnSetReboot"));
        // The reboot frame now carries 23 55 AB CD, the serial number just read, instead of the
        // zero serial of a fresh window.
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 00 0F 23 55 AB CD 00 00 00 01 "));

        QVERIFY(f.click("btnMemory"));
        QCOMPARE(f.window->statusText(), QStringLiteral("FRAM=1Mb(128KB)   FLASH:00C84099"));
    }

    void wrongReplyCountsChangeNothing()
    {
        SimProcess sim;
        QVERIFY(sim.start(
            { "--fault", "ack,cmd=0x0001", "--fault", "ack,cmd=0x0003", "--fault", "ack,cmd=0x001F", "--fault", "ack,cmd=0x0004" }));
        WindowFixture f;
        f.open();
        // The pseudo-terminal is used so that a wrongly moved serial line would show in
        // cmbBaudrate.
        f.useSim(sim, false);
        const QString line = f.get<QComboBox>("cmbBaudrate")->currentText();
        for (const char *button : { "btnGetSN", "btnGetDeviceName", "btnMemory", "btnSetBaudrate" }) {
            QVERIFY(f.click(button));
            QVERIFY2(f.window->statusText() == QLatin1String("Command error!"), button);
        }
        // Each value keeps the default of a fresh window: a zero serial number and the name
        // "READER".
        QCOMPARE(f.text("edSnSet"), QStringLiteral("00000000"));
        QCOMPARE(f.window->identity().DeviceSerial, 0U);
        QCOMPARE(f.text("edDeviceName"), QStringLiteral("READER"));
        QCOMPARE(f.get<QComboBox>("cmbBaudrate")->currentText(), line);
    }

    void typedValuesAreRefusedBeforeTheLinkOpens_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // how the status begins
        QTest::newRow("ID: letters") << "btnSetID"
                                     << "edSetID"
                                     << "12a"
                                     << "ID holds \"12a\"";
        QTest::newRow("ID: past 65535") << "btnSetID"
                                        << "edSetID"
                                        << "70000"
                                        << "ID holds \"70000\"";
        QTest::newRow("ID: empty") << "btnSetID"
                                   << "edSetID"
                                   << ""
                                   << "ID holds \"\"";
        QTest::newRow("same card: letter O") << "btnSetMICType"
                                             << "edSameCard"
                                             << "1O"
                                             << "Same card holds \"1O\"";
        QTest::newRow("same card: negative") << "btnSetMICType"
                                             << "edSameCard"
                                             << "-1"
                                             << "Same card holds \"-1\"";
        // Seven double-byte characters need 14 bytes, two more than the 12 name bytes.
        QTest::newRow("name: more than 12 bytes") << "btnSetDeviceName"
                                                  << "edDeviceName" << QStringLiteral("一二三四五六七") << "Device name needs 14 bytes";
        QTest::newRow("name: not in the code page")
            << "btnSetDeviceName"
            << "edDeviceName" << QStringLiteral("GATE \U0001F600") << "Device name holds a character";
    }
    void typedValuesAreRefusedBeforeTheLinkOpens()
    {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        // A write code is stored, so the device-name rows fail on the typed name and not on a
        // missing code.
        openWithSettings(f, { { QStringLiteral("NameWriteCode"), kWriteCode } });
        f.useSim(sim, true);
        f.setText(qPrintable(field), value);
        QVERIFY(f.click(qPrintable(button)));
        QVERIFY2(f.window->statusText().startsWith(message), qPrintable(f.window->statusText()));
        // Every refusal has to happen before the link opens. It leaves edCmdTX empty, the link
        // closed, and a beep at 300 as the last sound.
        QVERIFY(f.window->statusText().endsWith(QLatin1String("Nothing was sent.")));
        QVERIFY(f.text("edCmdTX").isEmpty());
        QVERIFY(!f.window->linkOpen());
        QCOMPARE(f.window->beeper().lastFrequency(), 300);
    }
};

QTEST_MAIN(TestCommonPage)
#include "test_commonpage.moc"

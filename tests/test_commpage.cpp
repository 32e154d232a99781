// The COMM page against the simulated reader: the communication key (never shown, stored or
// repeated) and the reader's second serial port.
#include <QtTest>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>

#include "windowfixture.h"

using namespace q3l;

namespace {

// Expected in edAESKey after open when the settings file holds no DefaultCommKey, and again after
// btnClearAES; defaultKeyComesFromTheSettings shows that a stored value takes its place.
const QString kFactoryKey = QStringLiteral("C1D94E7A28B65F03A7E0194DB3C6258F");

// Joins the current texts of the mode, speed and parity lists with slashes, for example "Mode
// #1/19200/Even Parity", so one comparison covers all three lists.
QString listTexts(const WindowFixture &f)
{
    return QStringList { f.get<QComboBox>("cmbSetComm2")->currentText(), f.get<QComboBox>("cmbSetBaud2")->currentText(),
        f.get<QComboBox>("cmbSetParity2")->currentText() }
        .join(QLatin1Char('/'));
}

// Makes the simulated reader hold this second-port block (through the command console).
bool storeBlock(const WindowFixture &f, const QString &block)
{
    // Command 0005 carries the block as typed in the data box; callers remove the blanks first, so
    // "01 0003D090 01 0801" goes out as 16 hex digits.
    f.setText("edCommandSend", "0005");
    f.setText("edCommandSendData", block);
    // True only when the click went through and the status reads exactly "Command ok.", so a
    // refused block stops the test before the get that depends on it.
    return f.click("btnSendCommand") && f.window->statusText() == QLatin1String("Command ok.");
}

} // namespace

class TestCommPage : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs the encryption choice with the mode byte the sent frame must carry: 5A for
    // AES-128, 00 for none.
    void keyIsSentMaskedAndKeptNowhere_data()
    {
        QTest::addColumn<bool>("aes");
        QTest::addColumn<QString>("modeByte");
        QTest::newRow("AES-128") << true << "5A";
        QTest::newRow("None") << false << "00";
    }
    void keyIsSentMaskedAndKeptNowhere()
    {
        QFETCH(bool, aes);
        QFETCH(QString, modeByte);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        // Starts from the power-up state, with no encryption chosen and the built-in key shown, so
        // the typed key and the radio choice below are the only changes.
        QVERIFY(f.get<QRadioButton>("rbEncNone")->isChecked());
        QCOMPARE(f.text("edAESKey"), kFactoryKey);
        const QString typed = QStringLiteral("00112233445566778899aabbccddeeff");
        f.setText("edAESKey", typed);
        f.check(aes ? "rbEncAES" : "rbEncNone", true);
        QVERIFY(f.click("btnSetAES"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // The 32 typed digits are 16 key bytes; each appears in the transmit box as "** ", so the
        // command log shows the header and mode byte but never the key.
        QString masked;
        for (int i = 0; i < 16; ++i)
            masked += QStringLiteral("** ");
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 1C 80 00 00 11 %1 00 00 00 00 00 00 00 ").arg(modeByte) + masked);

        // A connect writes the settings file; the key never reaches it.
        QVERIFY(f.click("btnConnect"));
        // The connect above is what writes this file, so it exists for the search below.
        QFile file(f.settingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is lower-cased before the search, so an upper-case copy of the key's middle
        // bytes would be caught as well.
        QVERIFY(!file.readAll().toLower().contains("8899aabb"));

        // "Default AES-128" puts the built-in key back.
        QVERIFY(f.click("btnClearAES"));
        QCOMPARE(f.text("edAESKey"), kFactoryKey);
    }

    void defaultKeyComesFromTheSettings()
    {
        WindowFixture f;
        {
            QSettings store(f.settingsPath(), QSettings::IniFormat);
            store.setValue(QStringLiteral("DefaultCommKey"), QStringLiteral("01529110E9A61CC35789427C9336AFD3"));
        }
        f.open();
        QCOMPARE(f.text("edAESKey"), QStringLiteral("01529110E9A61CC35789427C9336AFD3"));
        f.setText("edAESKey", "FF");
        QVERIFY(f.click("btnClearAES"));
        QCOMPARE(f.text("edAESKey"), QStringLiteral("01529110E9A61CC35789427C9336AFD3"));
    }

    void keyThatDoesNotConvertIsRefused_data()
    {
        QTest::addColumn<QString>("key");
        // One digit short of 32; the rows below cover non-hex digits, a blank inside and an empty
        // box, and each must be refused before anything is sent.
        QTest::newRow("31 digits") << "C1D94E7A28B65F03A7E0194DB3C6258";
        QTest::newRow("not hexadecimal") << "C1D94E7A28B65F03A7E0194DB3C625XY";
        QTest::newRow("inner blank") << "C1D94E7A28B65F03 7E0194DB3C6258F";
        QTest::newRow("empty") << "";
    }
    void keyThatDoesNotConvertIsRefused()
    {
        QFETCH(QString, key);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.check("rbEncAES", true);
        f.setText("edAESKey", key);
        QVERIFY(f.click("btnSetAES"));
        const QString status = f.window->statusText();
        // startsWith leaves room for text after the fixed refusal, and QVERIFY2 prints the whole
        // status on failure. The check below skips an empty key because every string contains the
        // empty string; otherwise the first eight typed characters must not appear.
        QVERIFY2(status.startsWith(QLatin1String("Key is not 32 hexadecimal digits.")), qPrintable(status));
        // The refusal never repeats what was typed.
        QVERIFY(key.isEmpty() || !status.contains(key.left(8)));
        // An empty transmit box and a closed link show that the refusal comes before any connect
        // or send.
        QVERIFY(f.text("edCmdTX").isEmpty());
        QVERIFY(!f.window->linkOpen());
    }

    void presetThenSetThenReadBackInAFreshWindow_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("tcp") << true;
        QTest::newRow("pty") << false;
    }
    void presetThenSetThenReadBackInAFreshWindow()
    {
        QFETCH(bool, tcp);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, tcp);
        // A fresh window starts at 115200 with no parity; the preset changes speed and parity but
        // leaves the mode.
        QCOMPARE(listTexts(f), QStringLiteral("Mode #1/115200/No Parity"));
        QVERIFY(f.click("btn18200Comm2"));
        QCOMPARE(listTexts(f), QStringLiteral("Mode #1/19200/Even Parity"));
        // Presets only fill the lists, which is why the transmit box is still empty here.
        QVERIFY(f.text("edCmdTX").isEmpty()); // presets send nothing
        QVERIFY(f.click("btnSetComm2"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // Only the Set writes to the reader; 19200 travels as 00 00 4B 00 in the frame.
        QCOMPARE(f.text("edCmdTX"), QStringLiteral("05 00 0C 80 00 00 05 00 00 00 4B 00 02 08 01 "));

        // A second window on the same simulator shows the setting is held by the reader, not by
        // the first window.
        WindowFixture g;
        g.open();
        g.useSim(sim, tcp);
        // Moves the mode list to its second entry before the get, so the Mode #1 seen afterwards
        // has to come from the reply.
        g.get<QComboBox>("cmbSetComm2")->setCurrentIndex(1);
        QVERIFY(g.click("btnGetComm2"));
        QCOMPARE(g.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(g.text("edCmdTX"), QStringLiteral("05 00 04 80 00 00 05 "));
        QCOMPARE(listTexts(g), QStringLiteral("Mode #1/19200/Even Parity"));
    }

    void otherPresets()
    {
        WindowFixture f;
        f.open();
        QVERIFY(f.click("btn9600Comm2"));
        QCOMPARE(listTexts(f), QStringLiteral("Mode #1/9600/No Parity"));
        QVERIFY(f.click("btn115200Comm2"));
        QCOMPARE(listTexts(f), QStringLiteral("Mode #1/115200/No Parity"));
    }

    void getOfValuesTheListsLack_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("lists");
        QTest::addColumn<QString>("status");
        // Speed field 0003D090 is 250000, which the list lacks, so 115200 is shown; mode 01 and
        // parity 01 still land as Mode #2 and Odd Parity.
        QTest::newRow("250000 bit/s")
            << "01 0003D090 01 0801"
            << "Mode #2/115200/Odd Parity"
            << "Command ok. The reader reports 250000 bit/s, which the speed list does not have; \"115200\" is shown.";
        // Speed 00009600 is 38400 and is in the list, but mode 7 and parity 3 are not, so those
        // two lists keep Mode #1 and the preset Even Parity and the status names both values.
        QTest::newRow("mode 7, parity 3") << "07 00009600 03 0801"
                                          << "Mode #1/38400/Even Parity"
                                          << "Command ok. The reader reports values its lists do not have (COMM #2 mode = 7, COMM #2 "
                                             "parity = 3); those lists were left as they were.";
    }
    void getOfValuesTheListsLack()
    {
        QFETCH(QString, block);
        QFETCH(QString, lists);
        QFETCH(QString, status);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        // Parity index 2 is Even Parity, which the second row keeps because parity 3 has no entry;
        // the speed preset does not survive an unknown speed, as the first row shows 115200.
        f.get<QComboBox>("cmbSetBaud2")->setCurrentIndex(3);
        f.get<QComboBox>("cmbSetParity2")->setCurrentIndex(2);
        // Removes the blanks the table rows use for legibility before the block is typed.
        QVERIFY(storeBlock(f, QString(block).remove(QLatin1Char(' '))));
        QVERIFY(f.click("btnGetComm2"));
        QCOMPARE(f.window->statusText(), status);
        QCOMPARE(listTexts(f), lists);
    }
};

QTEST_MAIN(TestCommPage)
#include "test_commpage.moc"

// Connect and identification: reply decoding, the model table and its page rules, and the whole
// connect sequence through the window against simulated readers.
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

#include "identity.h"
#include "testbytes.h"
#include "widgets.h"
#include "windowfixture.h"

using namespace q3l;

namespace {
// Views the array's storage as unsigned bytes for the decoders; the pointer is only usable while
// that QByteArray lives unchanged.
const std::uint8_t *bytes(const QByteArray &b)
{
    return reinterpret_cast<const std::uint8_t *>(b.constData());
}
} // namespace

class TestConnect : public QObject
{
    Q_OBJECT
private slots:
    void decodeIdentityReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("longForm");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("model");
        // The long form gives serial, ID, version and PID/CID: model bytes 81 33 show as
        // MODEL:8133 and serial bytes 00 AB CD EF as S/N:00ABCDEF.
        QTest::newRow("long") << hex("06 00 14 80 00 00 01 81 33 00 05 01 02 00 00 00 AB CD EF 12 34 56 78") << true << true
                              << "S/N:00ABCDEF  ID:5  VER:0102"
                              << "MODEL:8133";
        // The short form has no version or PID/CID, so its version panel text ends after the ID.
        QTest::newRow("short") << hex("06 00 0C 80 00 00 01 83 13 23 55 00 01 00 07") << true << false << "S/N:23550001  ID:7"
                               << "MODEL:8313";
        // A bare acknowledgement and an odd-length reply both decode to no identity; the test
        // returns before touching any field.
        QTest::newRow("ack only") << hex("06 00 04 80 00 00 01") << false << false << ""
                                  << "";
        QTest::newRow("odd length") << hex("06 00 05 80 00 00 01 00") << false << false << ""
                                    << "";
    }
    void decodeIdentityReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        const auto id = decodeIdentity(bytes(reply), static_cast<int>(reply.size()));
        QCOMPARE(id.has_value(), ok);
        if (!ok)
            return;
        QTEST(id->longForm, "longForm");
        QTEST(versionPanelText(*id, id->version), "version");
        QTEST(modelPanelText(id->modelCode), "model");
        // Only the long form carries a PID/CID, so the short row leaves it unchecked.
        if (id->longForm)
            QCOMPARE(pidCidPanelText(id->pidCid), QStringLiteral("PID/CID:12345678"));
    }

    void addressTexts()
    {
        // The ID is zero-padded to four digits and the serial 0xABCDEF to eight upper-case hex
        // digits.
        QCOMPARE(cmdIdText(5), QStringLiteral("0005"));
        QCOMPARE(cmdSnText(0xABCDEF), QStringLiteral("00ABCDEF"));
    }

    void deviceNames_data()
    {
        QTest::addColumn<QByteArray>("name"); // 12 bytes of the reply
        QTest::addColumn<QString>("expected"); // "-": not valid
        QTest::newRow("padded with zeros") << QByteArray("READER\0\0\0\0\0\0", 12) << "READER";
        QTest::newRow("blanks trimmed") << QByteArray("  GATE 1    ", 12) << "GATE 1";
        QTest::newRow("three characters") << QByteArray("ABC\0\0\0\0\0\0\0\0\0", 12) << "-";
        QTest::newRow("erased (0xFF)") << QByteArray(12, '\xFF') << "-";
        QTest::newRow("twelve characters") << QByteArray("ABCDEFGHIJKL", 12) << "ABCDEFGHIJKL";
    }
    void deviceNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, expected);
        // A 7-byte header, the 12 name bytes and 4 filler bytes make the 23 bytes passed on; the
        // 0x5A filler shows the name ends at 12 bytes.
        const QByteArray reply = hex("06 00 14 80 00 00 03") + name + QByteArray(4, '\x5A');
        const auto decoded = decodeDeviceName(bytes(reply), 23);
        // value_or turns a refused name into "-", so accepted and refused rows compare the same
        // way.
        QCOMPARE(decoded.value_or(QStringLiteral("-")), expected);
    }

    void modelTable()
    {
        // Exactly 48 entries; a code not in the table gives nullptr rather than a placeholder
        // entry.
        QCOMPARE(modelCount(), 48);
        QCOMPARE(QString::fromLatin1(findModel(0x8133)->modelName), QStringLiteral("VN44-A5"));
        QCOMPARE(findModel(0x8313)->ioCount, 16);
        // A known model can still report an ioCount of 0.
        QCOMPARE(findModel(0x0105)->ioCount, 0);
        QVERIFY(findModel(0x1234) == nullptr);
    }

    void pagesPerModel_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("8313: only card test") << 0x8313 << QStringList { "tsReader", "gbCardTest", "tsDIDO" }
                                              << QStringList { "gbCardType", "gbInterface", "tsKeyLcd", "tsMessage", "tsM1", "tsSIDCard",
                                                     "tsWie", "gbDisplaySet", "gbFontDownload" };
        QTest::newRow("8141: message page brings display groups")
            << 0x8141 << QStringList { "tsMessage", "gbDisplay", "gbDisplaySet", "gbFontDownload", "tsM1", "tsCardTypeM1", "tsSIDCard" }
            << QStringList { "tsUHF", "tsCardTypeUHF", "tsCardTypeLF" };
        QTest::newRow("8103: UHF") << 0x8103 << QStringList { "tsUHF", "tsCardTypeUHF" }
                                   << QStringList { "tsM1", "tsCardTypeM1", "tsSIDCard" };
        QTest::newRow("8316: DI/DO hidden") << 0x8316 << QStringList { "tsWie" } << QStringList { "tsDIDO", "gbWieID" };
        QTest::newRow("8312: Wiegand ID") << 0x8312 << QStringList { "tsWie", "gbWieID" } << QStringList { "tsExciter" };
        // An unknown code still yields visibility entries: tsDIDO shown, and the reader, M1 and
        // display-set pages hidden.
        QTest::newRow("unknown code") << 0x1234 << QStringList { "tsDIDO" } << QStringList { "tsReader", "tsM1", "gbDisplaySet" };
    }
    void pagesPerModel()
    {
        QFETCH(int, model);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        // Collects the name/visible pairs so each listed name can be looked up.
        QHash<QString, bool> state;
        for (const auto &[name, on] : pageVisibilityFor(static_cast<quint16>(model)))
            state.insert(name, on);
        // A shown name defaults to false and a hidden one to true, so a name missing from the
        // result fails either check instead of passing.
        for (const QString &name : shown)
            QVERIFY2(state.value(name, false), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(!state.value(name, true), qPrintable(name));
    }

    void connectIdentifies_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QStringList>("sim");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("ver");
        QTest::addColumn<QString>("pidcid");
        // The first three cases run over both links; addRow puts the link name into each row name.
        for (bool tcp : { true, false }) {
            const char *t = tcp ? "tcp" : "pty";
            QTest::addRow("%s long", t) << tcp
                                        << QStringList { "--model", "8133", "--serial", "00ABCDEF", "--id", "5", "--pidcid", "12345678",
                                               "--name", "GATE-A" }
                                        << "MODEL:8133 (GATE-A)"
                                        << "S/N:00ABCDEF  ID:5  VER:0102"
                                        << "PID/CID:12345678";
            // A short identity reply gives no version and no PID/CID, so those panel texts are
            // shorter or empty.
            QTest::addRow("%s short", t) << tcp << QStringList { "--identity", "short", "--model", "8313" } << "MODEL:8313 (READER)"
                                         << "S/N:23550001  ID:1"
                                         << "";
            // The simulator answers the identity request first with a bare acknowledgement; the
            // connect still ends with the short identity.
            QTest::addRow("%s ack then short", t) << tcp << QStringList { "--identity", "ack", "--model", "8141" } << "MODEL:8141 (READER)"
                                                  << "S/N:23550001  ID:1"
                                                  << "";
        }
        // A three-character name is not valid, so the brackets show the table's model name,
        // VN44-A5 for 8133.
        QTest::newRow("short name shows the model name")
            << true << QStringList { "--model", "8133", "--name", "ABC" } << "MODEL:8133 (VN44-A5)"
            << "S/N:23550001  ID:1  VER:0102"
            << "PID/CID:00000000";
        // An unknown code with an invalid name leaves nothing for the brackets, hence "()".
        QTest::newRow("unknown model, short name") << true << QStringList { "--model", "1234", "--name", "ABC" } << "MODEL:1234 ()"
                                                   << "S/N:23550001  ID:1  VER:0102"
                                                   << "PID/CID:00000000";
        // Only command 0x0003, the name request, goes unanswered; connect still succeeds and the
        // model panel has no brackets at all.
        QTest::newRow("name request fails") << true << QStringList { "--model", "8133", "--fault", "silent,cmd=0x0003" } << "MODEL:8133"
                                            << "S/N:23550001  ID:1  VER:0102"
                                            << "PID/CID:00000000";
    }
    void connectIdentifies()
    {
        QFETCH(bool, tcp);
        QFETCH(QStringList, sim);
        QFETCH(QString, model);
        QFETCH(QString, ver);
        QFETCH(QString, pidcid);
        SimProcess reader;
        // On a failed start the simulator's own error text is printed.
        QVERIFY2(reader.start(sim), qPrintable(reader.error()));
        WindowFixture f;
        f.open();
        f.useSim(reader, tcp);
        QVERIFY(f.click("btnConnect"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.get<QLabel>("pnModel")->text(), model);
        QCOMPARE(f.get<QLabel>("pnVER")->text(), ver);
        QCOMPARE(f.get<QLabel>("pnPidCid")->text(), pidcid);
        // The address boxes must match the identity the window kept, in the formats checked by
        // addressTexts.
        const DeviceIdentity &id = f.window->identity();
        QCOMPARE(f.text("edSetID"), QString::number(id.DeviceId));
        QCOMPARE(f.text("edCmdID"), cmdIdText(id.DeviceId));
        QCOMPARE(f.text("edCmdSN"), cmdSnText(id.DeviceSerial));
        // Connect fills the address boxes but leaves the addressing choice alone.
        QVERIFY(!f.get<QRadioButton>("rbCmdID")->isChecked());
        // Neither addressing choice is checked after connect.
        QVERIFY(!f.get<QRadioButton>("rbCmdSN")->isChecked());
    }

    void pagesAfterConnectTo8313()
    {
        SimProcess reader;
        QVERIFY(reader.start({ "--model", "8313" }));
        WindowFixture f;
        f.open();
        f.useSim(reader, true);
        QVERIFY(f.click("btnConnect"));
        auto *pcMain = f.get<QTabWidget>("pcMain");
        QStringList visible;
        // isTabVisible reports each tab's flag, so hidden pages keep their indexes in pcMain and
        // are skipped here.
        for (int i = 0; i < pcMain->count(); ++i) {
            if (pcMain->isTabVisible(i))
                visible << pcMain->widget(i)->objectName();
        }
        QCOMPARE(visible, (QStringList { "tsCommon", "tsReader", "tsDIDO", "tsComm", "tsFirmware", "tsCommand" }));
        QVERIFY(isShown(f.get("gbCardTest")));
        QVERIFY(!isShown(f.get("gbCardType")));
        QVERIFY(!isShown(f.get("gbInterface")));
        // 16 matches the model table's ioCount for 8313.
        QCOMPARE(f.window->identity().DeviceIoCount, 16);

        // Another model brings its pages back in their places.
        SimProcess other;
        // Reconnecting the same window to an 8141 must undo the 8313 hiding; tsMessage back at
        // index 4 shows pages return in place rather than being appended.
        QVERIFY(other.start({ "--model", "8141" }));
        f.useSim(other, true);
        QVERIFY(f.click("btnConnect"));
        QVERIFY(isShown(f.get("tsMessage")));
        QCOMPARE(pcMain->indexOf(f.get("tsMessage")), 4);
        QVERIFY(isShown(f.get("gbDisplaySet")));
    }

    void deviceNameFollowsModel()
    {
        SimProcess a;
        QVERIFY(a.start({ "--model", "8133" }));
        SimProcess b;
        QVERIFY(b.start({ "--model", "8141" }));
        WindowFixture f;
        f.open();
        // Before any connect the box holds READER.
        QCOMPARE(f.text("edDeviceName"), QStringLiteral("READER"));
        f.useSim(a, true);
        QVERIFY(f.click("btnConnect"));
        // A connect to another model fills the box with TV plus the model name: TVVN44-A5 for
        // 8133, TVVN42-A5 for 8141.
        QCOMPARE(f.text("edDeviceName"), QStringLiteral("TVVN44-A5"));
        f.setText("edDeviceName", "MY DOOR");
        QVERIFY(f.click("btnConnect"));
        QCOMPARE(f.text("edDeviceName"), QStringLiteral("MY DOOR")); // same model keeps what was typed
        f.useSim(b, true);
        QVERIFY(f.click("btnConnect"));
        QCOMPARE(f.text("edDeviceName"), QStringLiteral("TVVN42-A5"));
        QCOMPARE(f.window->identity().DeviceModelName, QStringLiteral("VN42-A5"));
    }

    void threeFailuresCountDown_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("final");
        QTest::newRow("silent") << "silent"
                                << "Command error!";
        QTest::newRow("bad crc") << "badcrc"
                                 << "Command error! - CRC error!";
    }
    void threeFailuresCountDown()
    {
        QFETCH(QString, fault);
        QFETCH(QString, final);
        SimProcess reader;
        // Without a command filter the fault hits every request, so each connect attempt fails the
        // same way.
        QVERIFY(reader.start({ "--fault", fault }));
        WindowFixture f;
        f.open();
        f.useSim(reader, true);
        // A stale label text, which a failed connect must clear.
        f.get<QLabel>("pnModel")->setText(QStringLiteral("old"));
        QStringList statuses;
        // Records every status in order, including the countdown texts that statusText() alone
        // would only show as the last one.
        connect(f.window.get(), &TfrmModule::statusChanged, this, [&](const QString &s) { statuses << s; });
        QVERIFY(f.click("btnConnect"));
        // One plain attempt, then the countdown 4, 3, 2 and the final error; the bad-CRC row adds
        // its detail to the last text only.
        QCOMPARE(statuses,
            (QStringList { "Connecting device ...", "Connecting device ... ( 4 )", "Connecting device ... ( 3 )",
                "Connecting device ... ( 2 )", final }));
        QVERIFY(f.get<QLabel>("pnModel")->text().isEmpty());
        QVERIFY(!f.window->linkOpen());
        // A failed connect leaves no settings file behind.
        QVERIFY(!QFile::exists(f.settingsPath()));
    }

    void detailOfASucceededCommandIsNotCarriedOver()
    {
        // The name request fails on a CRC, yet connect succeeds; a later time-out is reported
        // without that detail.
        SimProcess reader;
        // Two faults keyed by command: a CRC error on 0x0003, the name request, and silence on
        // 0x0204, which the message-mode get below runs into.
        QVERIFY(reader.start({ "--fault", "badcrc,cmd=0x0003", "--fault", "silent,cmd=0x0204" }));
        WindowFixture f;
        f.open();
        f.useSim(reader, true);
        QVERIFY(f.click("btnConnect"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // No brackets, because the failed name request left only the model code.
        QCOMPARE(f.get<QLabel>("pnModel")->text(), QStringLiteral("MODEL:8133"));
        QVERIFY(f.click("btnGetMessageMode"));
        // Plain "Command error!", without the "- CRC error!" detail of the earlier name request.
        QCOMPARE(f.window->statusText(), QStringLiteral("Command error!"));
    }

    void busOfThreeAnswersTheAddressedReader_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("tcp") << true;
        QTest::newRow("pty") << false;
    }
    void busOfThreeAnswersTheAddressedReader()
    {
        QFETCH(bool, tcp);
        SimProcess bus;
        // Three readers on one link; the first has ID 1 and serial 23550001, and the checks below
        // show the third answering as ID 3 with serial 23550003.
        QVERIFY(bus.start({ "--readers", "3", "--id", "1", "--serial", "23550001" }));
        WindowFixture f;
        f.open();
        f.useSim(bus, tcp);
        // With ID addressing on 0003 and CRC on, only the third reader answers.
        f.setText("edCmdID", "0003");
        f.check("rbCmdID", true);
        f.check("chkCmdCRC", true);
        QVERIFY(f.click("btnConnect"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.window->identity().DeviceId, quint16(3));
        QCOMPARE(f.get<QLabel>("pnVER")->text(), QStringLiteral("S/N:23550003  ID:3  VER:0102"));
        // Connect keeps the addressing chosen before it.
        QVERIFY(f.get<QRadioButton>("rbCmdID")->isChecked());
    }
};

QTEST_MAIN(TestConnect)
#include "test_connect.moc"

// Mifare ID sector and block test, CPU-card and site-ID keys: payloads, replies, dates, the
// simulated card, and the pages (with their copies on the UHF and SID Card pages) against the
// simulated reader.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>

#include "cpukeys.h"
#include "mifare.h"
#include "readerlogic.h"
#include "testbytes.h"
#include "widgets.h"
#include "windowfixture.h"

using namespace q3l;

// Registers KeySpans with Qt's meta-type system so that it can be held in a QVariant, which is how
// QTest stores data-column values.
Q_DECLARE_METATYPE(q3l::KeySpans)

namespace {
// Views a reply's bytes as unsigned so the decode functions, which take a pointer and a byte
// count, can read them. The pointer lives only as long as the QByteArray, so every caller passes a
// named local, never a temporary.
const std::uint8_t *bytes(const QByteArray &reply)
{
    return reinterpret_cast<const std::uint8_t *>(reply.constData());
}

// Renders spans as "offset+length" pairs joined by single blanks: spans at 8 for 16 bytes and at
// 24 for 8 give "8+16 24+8". No spans give an empty string, which QCOMPARE treats as equal to the
// null QString used in the data rows.
QString spansText(const KeySpans &spans)
{
    QStringList parts;
    for (const KeySpan &s : spans)
        parts << QStringLiteral("%1+%2").arg(s.offset).arg(s.length);
    return parts.join(QLatin1Char(' '));
}

// "05 00 14 ..." as edCmdTX shows it.
QString tx(const char *text)
{
    // Adds the one trailing blank the traffic field puts after every byte, so "05 00 04 80 00 04
    // 01" becomes "05 00 04 80 00 04 01 ". Results can then be joined directly with masked() runs.
    return QString::fromLatin1(text) + QLatin1Char(' ');
}

// Builds what the traffic fields show in place of count hidden key bytes: "** " per byte, with the
// same trailing blank as tx(). masked(6) is therefore eighteen characters.
QString masked(int count)
{
    return QStringLiteral("** ").repeated(count);
}

// Sends a raw request from the command console (a reader's stored values the page could
// not produce itself).
void sendRaw(const WindowFixture &f, const char *command, const char *data)
{
    // Command code and data go in as hex text. The final check demands the reader's
    // acknowledgement, so a later Get reads back exactly what was stored here.
    f.setText("edCommandSend", QString::fromLatin1(command));
    f.setText("edCommandSendData", QString::fromLatin1(data));
    QVERIFY(f.click("btnSendCommand"));
    QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
}

// Brings the edit's page to the front first, so the mouse click lands on a visible widget; the
// tests use this to see which key edits unmask on focus.
void clickInto(const WindowFixture &f, const char *name)
{
    auto *edit = f.get<QLineEdit>(name);
    bringToFront(edit);
    QTest::mouseClick(edit, Qt::LeftButton);
}

// Reads the INI file the window writes. An unopenable file yields an empty string, so a non-empty
// check also proves the file exists, and substring checks show that a key was not persisted.
QString settingsFileText(const WindowFixture &f)
{
    QFile file(f.settingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
} // namespace

// QtTest runs each private slot as a test case; a slot ending in _data supplies the rows its
// namesake reads with QFETCH or QTEST. In every frame shown in this file the third byte equals the
// frame's total length minus three: a bare Get of 7 bytes has 04, and a 16-byte payload makes 23
// bytes and 14.
class TestCards : public QObject
{
    Q_OBJECT
private slots:
    // ---- Payloads and replies ------------------------------------------------------------

    void idSectorPayload_data()
    {
        // The columns follow the field order of IdSectorSettings, which the test fills by
        // aggregate initialisation. A reordered or added field there must be mirrored here.
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("keyB");
        QTest::addColumn<int>("sector");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QByteArray>("payload");
        // All defaults: both flags give 00, key A gives 60, and count 4 and signal 1 appear as
        // their own bytes.
        QTest::newRow("defaults, key A") << false << false << 0 << 0 << 0 << 4 << false << 1
                                         << hex("00 60 00 00 00 04 00 01 3C 7A 91 E4 B2 5D 00 00");
        // Traced: 39, 15, 11 and 16 appear as 27 0F 0B 10, key B turns 60 into 61, and the two
        // flags give 01. After the eight setting bytes come the six key bytes passed to the
        // encoder, then two zero bytes pad the payload to sixteen.
        QTest::newRow("everything set, key B") << true << true << 39 << 15 << 11 << 16 << true << 3
                                               << hex("01 61 27 0F 0B 10 01 03 3C 7A 91 E4 B2 5D 00 00");
    }
    void idSectorPayload()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, keyB);
        QFETCH(int, sector);
        QFETCH(int, block);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(bool, reverse);
        QFETCH(int, signal);
        QFETCH(QByteArray, payload);
        const IdSectorSettings s { enabled, keyB, sector, block, start, count, reverse, signal };
        QCOMPARE(encodeIdSector(s, hex("3C7A91E4B25D")).toHex(' '), payload.toHex(' '));
        // The key sits at offset 8 for 6 bytes; this is the span the traffic fields mask.
        QCOMPARE(spansText(idSectorKeyBytes()), QStringLiteral("8+6"));
        // The reader answers with the 8 setting bytes; they decode to what was sent.
        const QByteArray reply = hex("06 00 0C 80 00 04 01") + payload.left(8);
        // Seven header bytes plus the eight setting bytes make 15. At that count the reply decodes
        // to the settings that were sent, while the 7-byte header alone yields no value.
        QCOMPARE(*decodeIdSector(bytes(reply), 15), s);
        QVERIFY(!decodeIdSector(bytes(reply), 7));
    }

    void blockRequests_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("typedKey");
        QTest::addColumn<int>("sector");
        QTest::addColumn<int>("block");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("keys");
        // Each request starts with the key-type byte, sector and block, zero-padded to 16 bytes.
        // With BlockAddress's first field true the lead byte is 61, so sector 5 block 2 gives "61
        // 05 02".
        const QByteArray header = hex("61 05 02") + QByteArray(13, '\0');
        // A typed six-byte key travels in an eight-byte field at offset 16 with two zero bytes
        // after it, hence the span "16+6".
        const QByteArray key = hex("A0 A1 A2 A3 A4 A5 00 00");
        const QByteArray data = hex("00112233445566778899AABBCCDDEEFF");
        // Sizes across the rows: 16 bytes alone, 8 more for a typed key and 16 more for write
        // data. A typed-key write is thus 16 + 8 + 16 = 40.
        QTest::newRow("read, Auto KEY: 16 bytes, no key") << false << false << 5 << 2 << header << QString();
        QTest::newRow("read, typed key: 24 bytes") << false << true << 5 << 2 << header + key << "16+6";
        QTest::newRow("write, Auto KEY: 32 bytes") << true << false << 5 << 2 << header + data << QString();
        QTest::newRow("write, typed key: 40 bytes") << true << true << 5 << 2 << header + key + data << "16+6";
        // A trailer's data are its keys: they are masked wherever the traffic is shown.
        QTest::newRow("trailer write, Auto KEY") << true << false << 5 << 3 << hex("61 05 03") + QByteArray(13, '\0') + data << "16+6 26+6";
        // Whether block 3 is a trailer depends on the sector. Sectors below 32 have four blocks,
        // so block 3 ends them. Sector 33 has sixteen, so there it is plain data and nothing is
        // masked.
        QTest::newRow("block 3 of a 16-block sector is data")
            << true << false << 33 << 3 << hex("61 21 03") + QByteArray(13, '\0') + data << QString();
    }
    void blockRequests()
    {
        QFETCH(bool, write);
        QFETCH(bool, typedKey);
        QFETCH(int, sector);
        QFETCH(int, block);
        QFETCH(QByteArray, payload);
        QFETCH(QString, keys);
        const BlockAddress address { true, sector, block };
        // std::nullopt stands for Auto KEY: the key field is left out entirely, so a read stays at
        // 16 bytes.
        const std::optional<QByteArray> key = typedKey ? std::optional(hex("A0A1A2A3A4A5")) : std::nullopt;
        const BlockRequest request
            = write ? encodeBlockWrite(address, key, hex("00112233445566778899AABBCCDDEEFF")) : encodeBlockRead(address, key);
        QCOMPARE(request.payload.toHex(' '), payload.toHex(' '));
        // For a trailer write the data start at 16. Key A spans 16 to 21 and key B 26 to 31, which
        // gives "16+6 26+6" and leaves the four access bytes at 22 visible.
        QCOMPARE(spansText(request.keys), keys);
    }

    void blockReplies()
    {
        // The reply is 15 header bytes, an 8-byte UID field and 16 data bytes, 39 in all, and its
        // third byte 0x24 = 36 is 39 minus three.
        const QByteArray head = hex("06 00 24 80 00 04 03 60 01 00 00 00 00 00 00");
        const QByteArray uid = hex("04 A1 B2 C3 00 00 00 00");
        const QByteArray data = hex("000102030405060708090A0B0C0D0E0F");
        const QByteArray full = head + uid + data;
        const auto read = decodeBlockReply(bytes(full), 39);
        QVERIFY(read && read->authenticated);
        // The UID's bytes are shown last byte first: 04 A1 B2 C3 00 00 00 00 reads as
        // 00000000C3B2A104.
        QCOMPARE(uidText(read->uid), QStringLiteral("UID:00000000C3B2A104"));
        QCOMPARE(read->data, data);
        // At 23 bytes, header and UID without data, the reply decodes as a refusal. The UID is
        // still decoded, so the page can show which card refused, as it does after "Authent
        // fail!".
        const auto refused = decodeBlockReply(bytes(full), 23);
        QVERIFY(refused && !refused->authenticated && refused->data.isEmpty());
        QCOMPARE(uidText(refused->uid), QStringLiteral("UID:00000000C3B2A104"));
        // Any other length, shorter or one byte over, gives no value at all.
        for (int count : { 7, 15, 31, 40 })
            QVERIFY(!decodeBlockReply(bytes(full), count));
    }

    void trailerAccessBits_data()
    {
        QTest::addColumn<QByteArray>("trailer");
        QTest::addColumn<bool>("valid");
        // Transport conditions, the same trailer the simulated card holds in sector 0.
        QTest::newRow("transport") << hex("FFFFFFFFFFFF FF078069 FFFFFFFFFFFF") << true;
        QTest::newRow("data key B only, trailer 011") << hex("000000000000 78778869 000000000000") << true;
        QTest::newRow("all F") << QByteArray(16, '\xFF') << false;
        // Changing a single bit of the access bytes (80 to 81) is enough to fail validation, as is
        // a trailer of all FF.
        QTest::newRow("one bit off") << hex("FFFFFFFFFFFF FF078169 FFFFFFFFFFFF") << false;
    }
    void trailerAccessBits()
    {
        QFETCH(QByteArray, trailer);
        QTEST(trailerAccessBitsValid(trailer), "valid");
    }

    void cpuKeyPayload()
    {
        const QByteArray appKey = hex("8EA4F6215C8FAFD498BF85EA2A54E2F8");
        const QByteArray sidKey = hex("5D2AE8C4917B3F06");
        // Application and file IDs go in big-endian, 0x2207 as 22 07, then the key number byte and
        // three zero bytes. The 16-byte app key starts at 8 and the 8-byte SID key at 24, for 32
        // bytes in all.
        const QByteArray payload = encodeCpuKey(CpuApplication { 0x2207, 0x5001, 3 }, appKey, sidKey);
        QCOMPARE(payload.toHex(' '), (hex("22 07 50 01 03 00 00 00") + appKey + sidKey).toHex(' '));
        QCOMPARE(spansText(cpuKeyKeyBytes()), QStringLiteral("8+16 24+8"));
        const QByteArray reply = hex("06 00 0C 80 00 04 07 22 07 50 01 09 00 00 00");
        // The Get reply carries only the eight setting bytes, here with key number 9, and never
        // the keys.
        QCOMPARE(*decodeCpuKey(bytes(reply), 15), (CpuApplication { 0x2207, 0x5001, 9 }));
        QVERIFY(!decodeCpuKey(bytes(reply), 7));
    }

    void sid2Payload()
    {
        // Traced: 2023 = 0x07E7 as two big-endian bytes, then 12, 31, 23 and 59 as 0C 1F 17 3B,
        // mode 2 and a zero pad. The eight key bytes follow at offset 8.
        const Sid2Expiry end { 2023, 12, 31, 23, 59 };
        const QByteArray payload = encodeSid2(end, 2, hex("62B9F03E4A7D1C85"));
        QCOMPARE(payload.toHex(' '), hex("07 E7 0C 1F 17 3B 02 00 62 B9 F0 3E 4A 7D 1C 85").toHex(' '));
        QCOMPARE(spansText(sid2KeyBytes()), QStringLiteral("8+8"));
        // As with the other Gets, the reply stops before the key.
        const QByteArray reply = hex("06 00 0C 80 00 04 08 07 E7 0C 1F 17 3B 02 00");
        const auto decoded = decodeSid2(bytes(reply), 15);
        QCOMPARE(*decoded, end);
        // Sixteen characters, the edit's limit.
        QCOMPARE(sid2ExpiryText(*decoded), QStringLiteral("2023/12/31 23:59"));
    }

    void sid2Dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("shown"); // as a Get would write it back
        // The edit's initial text has an unpadded month and day yet parses; the shown form pads
        // both to two digits.
        QTest::newRow("initial text") << "2022/7/1 08:00" << true << "2022/07/01 08:00";
        QTest::newRow("Get form") << "2023/12/31 23:59" << true << "2023/12/31 23:59";
        // Surrounding blanks are trimmed and single-digit hours and minutes are accepted; 2024 is
        // a leap year, so 29 February passes.
        QTest::newRow("no leading zeros, blanks around") << " 2024/2/29 0:5 " << true << "2024/02/29 00:05";
        QTest::newRow("month 13") << "2022/13/1 08:00" << false << QString();
        QTest::newRow("day 40") << "2022/1/40 08:00" << false << QString();
        // Validity is checked against each month's real length, and for February against the year,
        // not only against 1 to 31.
        QTest::newRow("30 February") << "2022/2/30 08:00" << false << QString();
        QTest::newRow("29 February of a common year") << "2023/2/29 08:00" << false << QString();
        QTest::newRow("24:00") << "2022/7/1 24:00" << false << QString();
        QTest::newRow("minute 60") << "2022/7/1 08:60" << false << QString();
        // The year must have four digits, and day-first order is refused.
        QTest::newRow("two-digit year") << "22/7/1 08:00" << false << QString();
        QTest::newRow("other order") << "1/7/2022 08:00" << false << QString();
        QTest::newRow("no time") << "2022/7/1" << false << QString();
        QTest::newRow("empty") << "" << false << QString();
    }
    void sid2Dates()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        const auto parsed = parseSid2Expiry(text);
        QCOMPARE(parsed.has_value(), ok);
        // Only rows that parse carry a "shown" value; failing rows stop after the has_value check.
        if (ok)
            QTEST(sid2ExpiryText(*parsed), "shown");
    }

    // ---- The simulated card ------------------------------------------------------------------

    void simulatedCard()
    {
        // Every call acts on this one card object, so writes persist into later reads. The sector
        // 2 read-back sees the key B write, and the trailer writes to sectors 5 and 6 change
        // access for the rest of the test.
        sim::MifareCard card = sim::defaultMifareCard();
        const QByteArray ff(6, '\xFF');
        const QByteArray pageKey = hex("3C7A91E4B25D");
        const QByteArray data = hex("00112233445566778899AABBCCDDEEFF");
        // A trailer reads with key A as zeros; transport conditions show access bits and key B.
        QCOMPARE(card.read(sim::kMifareKeyA, ff, 0, 3)->toHex(), hex("000000000000 FF078069 FFFFFFFFFFFF").toHex());
        // Sector 1 opens with the page's key only.
        QVERIFY(!card.read(sim::kMifareKeyA, ff, 1, 0));
        // The page's default ID and block key opens sector 1. The page tests rely on this pairing
        // when Auto KEY first fails with the reader's all-F key and later succeeds.
        QVERIFY(card.read(sim::kMifareKeyA, pageKey, 1, 0));
        // Where key B is readable it opens nothing.
        QVERIFY(!card.read(sim::kMifareKeyB, ff, 0, 1));
        // Sector 2: key A reads but does not write; key B writes.
        QVERIFY(card.read(sim::kMifareKeyA, ff, 2, 0));
        QVERIFY(!card.write(sim::kMifareKeyA, ff, 2, 0, data));
        QVERIFY(card.write(sim::kMifareKeyB, ff, 2, 0, data));
        // Reading through key A returns what key B wrote.
        QCOMPARE(*card.read(sim::kMifareKeyA, ff, 2, 0), data);
        // The maker's block is never written; sectors 32-39 have 16 blocks.
        QVERIFY(!card.write(sim::kMifareKeyA, ff, 0, 0, data));
        // Block 14 of sector 33 is writable data. Block 16 lies past the sector's end and sector
        // 40 past the card, and both are refused.
        QVERIFY(card.write(sim::kMifareKeyA, ff, 33, 14, data));
        QVERIFY(!card.read(sim::kMifareKeyA, ff, 33, 16));
        QVERIFY(!card.read(sim::kMifareKeyA, ff, 40, 0));
        // A trailer given bad access bits locks its sector, as a card does.
        QVERIFY(card.write(sim::kMifareKeyA, ff, 5, 3, QByteArray(16, '\xFF')));
        // The all-FF trailer write itself succeeds; the lock shows only on the next access, when
        // even the transport key A no longer reads block 0.
        QVERIFY(!card.read(sim::kMifareKeyA, ff, 5, 0));
        // A new key A and access bits: the old key no longer opens the sector.
        QVERIFY(card.write(sim::kMifareKeyA, ff, 6, 3, hex("A0A1A2A3A4A5 FF078069 B0B1B2B3B4B5")));
        QVERIFY(!card.read(sim::kMifareKeyA, ff, 6, 0));
        // The new key A is the trailer's first six bytes, so after the write only it opens sector
        // 6.
        QVERIFY(card.read(sim::kMifareKeyA, hex("A0A1A2A3A4A5"), 6, 0));
    }

    void simulatorMasksKeyBytes_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("keys");
        // The simulator derives masks from the command code and payload alone. Its spans must
        // therefore match those the encoders report for the same requests.
        QTest::newRow("ID sector set") << 0x0401 << QByteArray(16, '\x01') << "8+6";
        // A Get with an empty payload has no key bytes to hide.
        QTest::newRow("ID sector get") << 0x0401 << QByteArray() << QString();
        // A typed key is told from Auto KEY by payload length: 24 bytes against 16.
        QTest::newRow("read, typed key") << 0x0403 << QByteArray(24, '\x01') << "16+6";
        QTest::newRow("read, Auto KEY") << 0x0403 << QByteArray(16, '\x01') << QString();
        QTest::newRow("write, typed key") << 0x0404 << hex("60 01 01") + QByteArray(37, '\0') << "16+6";
        // With a typed key the data start at 24. The trailer's key A is then at 24 and key B at
        // 34, past the four access bytes at 30 to 33.
        QTest::newRow("trailer write, typed key") << 0x0404 << hex("60 01 03") + QByteArray(37, '\0') << "16+6 24+6 34+6";
        QTest::newRow("CPU key set") << 0x0407 << QByteArray(32, '\x01') << "8+16 24+8";
        QTest::newRow("SID#2 set") << 0x0408 << QByteArray(16, '\x01') << "8+8";
    }
    void simulatorMasksKeyBytes()
    {
        QFETCH(int, command);
        QFETCH(QByteArray, payload);
        QFETCH(QString, keys);
        // Only keyBytesOf is exercised; no traffic passes through the bus.
        sim::ReaderBus bus(sim::ReaderIdentity {}, 1);
        ParsedRequest request;
        request.command = static_cast<std::uint16_t>(command);
        request.payload = payload;
        QCOMPARE(spansText(bus.keyBytesOf(request)), keys);
    }

    // ---- The pages ---------------------------------------------------------------------------

    void pageDefaultsAndStoredKeys()
    {
        WindowFixture f;
        // Keys kept in the settings file replace the built-in ones; the others stay.
        {
            // The QSettings object is scoped, so its destructor writes the values to disk before
            // the window opens and reads the file.
            QSettings store(f.settingsPath(), QSettings::IniFormat);
            store.setValue(QStringLiteral("CardKeys/M1Key"), QStringLiteral("112233445566"));
            store.setValue(QStringLiteral("CardKeys/SID2Key"), QStringLiteral("0102030405060708"));
        }
        // The file text is kept so that the number of key entries can be compared after the window
        // closes.
        const QString before = settingsFileText(f);
        f.open();
        // One stored key appears both in the Mifare page's edit and in its UHF copy.
        QCOMPARE(f.text("edM1Key"), QStringLiteral("112233445566"));
        QCOMPARE(f.text("edM1KeyUHF"), QStringLiteral("112233445566"));
        QCOMPARE(f.text("edSID2Key"), QStringLiteral("0102030405060708"));
        // Keys absent from the file keep their built-in values.
        QCOMPARE(f.text("edM1RWKey"), QStringLiteral("3C7A91E4B25D"));
        QCOMPARE(f.text("edCpuKey"), QStringLiteral("8EA4F6215C8FAFD498BF85EA2A54E2F8"));
        QCOMPARE(f.text("edSIDKey"), QStringLiteral("5D2AE8C4917B3F06"));
        QCOMPARE(f.text("edCpuKeySID"), QStringLiteral("8EA4F6215C8FAFD498BF85EA2A54E2F8"));
        QCOMPARE(f.text("edCpuAppId"), QStringLiteral("2207"));
        QCOMPARE(f.text("edCpuFileId"), QStringLiteral("5001"));
        // The date edit starts in the unpadded form that sid2Dates accepts.
        QCOMPARE(f.text("edSID2End"), QStringLiteral("2022/7/1 08:00"));
        QCOMPARE(f.text("edM1Write"), QString(32, QLatin1Char('F')));
        // Placeholder shown until a read reports a UID.
        QCOMPARE(f.get<QLabel>("pnM1Uid")->text(), QStringLiteral("----------------"));
        QCOMPARE(f.get<QScrollBar>("sbM1IDByte")->value(), 4);
        QCOMPARE(f.get<QLabel>("pnM1IDByte")->text(), QStringLiteral("4"));
        QCOMPARE(f.get<QScrollBar>("sbM1Sector")->value(), 1);
        QCOMPARE(f.get<QComboBox>("cmbM1IDKeyErr")->currentText(), QStringLiteral("LED"));
        QCOMPARE(f.get<QComboBox>("cmbSID2Mode")->count(), 3);
        QCOMPARE(f.get<QComboBox>("cmbCpuKeyNo")->currentText(), QStringLiteral("1"));
        // The two tabs are hidden, but their buttons still exist as objects.
        QVERIFY(!isShown(f.get("tsAPDU")));
        QVERIFY(!isShown(f.get("tsDesfire")));
        QVERIFY(f.get("btnSendAPDU") && f.get("btnDesSet"));
        // The copies carry the captions of what they copy.
        QCOMPARE(f.get<QGroupBox>("gbM1IDSectorUHF")->title(), f.get<QGroupBox>("gbM1IDSector")->title());
        QCOMPARE(f.get<QLabel>("lblCpuAppKeySID")->text(), QStringLiteral("APP KEY:"));
        // After switching language, the copy's caption both matches the original's and differs
        // from the English text, which proves it was retranslated rather than left unchanged.
        // English is restored before the window closes.
        f.window->setLanguage(2);
        QCOMPARE(f.get<QLabel>("lblM1E2KeyUHF")->text(), f.get<QLabel>("lblM1E2Key")->text());
        QVERIFY(f.get<QLabel>("lblM1E2KeyUHF")->text() != QStringLiteral("Auto KEY:"));
        f.window->setLanguage(0);
        f.window->close();
        // The tool never writes a key: what the file held is all it holds.
        const QString after = settingsFileText(f);
        // No new CardKeys entries appear after the session: the count of that text is unchanged.
        QVERIFY(after.contains(QStringLiteral("112233445566")));
        QCOMPARE(after.count(QStringLiteral("CardKeys")), before.count(QStringLiteral("CardKeys")));
    }

    void copiesMirrorBothWays()
    {
        WindowFixture f;
        f.open();
        // From a copy to the original ...
        f.get<QScrollBar>("sbM1IDSectorUHF")->setValue(17);
        // A scrollbar's value change also updates the matching value label on the other page.
        QCOMPARE(f.get<QScrollBar>("sbM1IDSector")->value(), 17);
        QCOMPARE(f.get<QLabel>("pnM1IDSector")->text(), QStringLiteral("17"));
        f.check("rbM1IDKeyBUHF", true);
        QVERIFY(f.get<QRadioButton>("rbM1IDKeyB")->isChecked());
        f.get<QComboBox>("cmbM1IDKeyErrUHF")->setCurrentIndex(3);
        QCOMPARE(f.get<QComboBox>("cmbM1IDKeyErr")->currentIndex(), 3);
        f.setText("edSIDKeySID", QStringLiteral("0011223344556677"));
        QCOMPARE(f.text("edSIDKey"), QStringLiteral("0011223344556677"));
        f.get<QComboBox>("cmbCpuKeyNoSID")->setCurrentIndex(5);
        QCOMPARE(f.get<QComboBox>("cmbCpuKeyNo")->currentIndex(), 5);
        f.get<QScrollBar>("sbM1BlockSID")->setValue(3);
        QCOMPARE(f.get<QScrollBar>("sbM1Block")->value(), 3);
        // ... and back.
        f.check("rbM1RWKeyB", true);
        // Checking key B on one page unchecks key A on the copy, so the radio groups stay
        // consistent on both pages.
        QVERIFY(f.get<QRadioButton>("rbM1RWKeyBSID")->isChecked());
        QVERIFY(!f.get<QRadioButton>("rbM1RWKeyASID")->isChecked());
        f.get<QScrollBar>("sbM1Sector")->setValue(99); // clamped, as the copy is
        // The value 99 lands at 39, the last sector, on both scrollbars.
        QCOMPARE(f.get<QScrollBar>("sbM1SectorSID")->value(), 39);
        QCOMPARE(f.get<QLabel>("pnM1SectorSID")->text(), QStringLiteral("39"));
        // "Auto KEY" puts the typed key out of sight on both pages, and back.
        f.check("chkEEPROMSID", true);
        // The Auto KEY box is mirrored like the other controls.
        QVERIFY(f.get<QCheckBox>("chkEEPROM")->isChecked());
        // The labels are hidden along with the edits.
        for (const char *name : { "edM1RWKey", "lblM1RWKey", "edM1RWKeySID", "lblM1RWKeySID" })
            QVERIFY2(f.get(name)->isHidden(), name);
        f.check("chkEEPROM", false);
        QVERIFY(!f.get("edM1RWKeySID")->isHidden());
        // Unchecking brings the edit back with its text untouched.
        QCOMPARE(f.text("edM1RWKeySID"), QStringLiteral("3C7A91E4B25D"));
    }

    void refusedBeforeTheLinkOpens_data()
    {
        // Each row types one bad value into one edit and clicks the button that would use it.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // the status starts with it
        // Marks key fields, whose typed value must not appear in the status text.
        QTest::addColumn<bool>("secret");
        // Length errors and a non-hex digit in the ID key give this same message.
        const QString m1Key = QStringLiteral("Auto KEY (ID auto sector/block/byte) is not 12 hexadecimal digits.");
        QTest::newRow("ID key, 11 digits") << "btnM1IDSector"
                                           << "edM1Key"
                                           << "3C7A91E4B25" << m1Key << true;
        QTest::newRow("ID key, G") << "btnM1IDSector"
                                   << "edM1Key"
                                   << "3C7A91E4B25G" << m1Key << true;
        QTest::newRow("ID key, 13 digits") << "btnM1IDSector"
                                           << "edM1Key"
                                           << "3C7A91E4B25D0" << m1Key << true;
        QTest::newRow("ID key, empty") << "btnM1IDSector"
                                       << "edM1Key"
                                       << "" << m1Key << true;
        // A value typed on the UHF copy is refused with the original's caption, so both pages name
        // the field the same way.
        QTest::newRow("ID key typed on the UHF copy") << "btnM1IDSectorUHF"
                                                      << "edM1KeyUHF"
                                                      << "3C7A91E4B2" << m1Key << true;
        QTest::newRow("block key") << "btnM1Read"
                                   << "edM1RWKey"
                                   << "3C7A91E4B25"
                                   << "KEY (Block Read Write Test) is not 12 hexadecimal digits." << true;
        // Fields that are not keys quote the bad value in the message; key fields never do.
        QTest::newRow("write data") << "btnM1Write"
                                    << "edM1Write"
                                    << "0011"
                                    << "Write Block Data (Block Read Write Test) holds \"0011\", which is not 32 hexadecimal digits."
                                    << false;
        QTest::newRow("APP KEY") << "btnCpuKeySet"
                                 << "edCpuKey"
                                 << "8E41C2D7A95F3B60E1274D9AC58B06F"
                                 << "APP KEY (CPU Card KEY/SID) is not 32 hexadecimal digits." << true;
        QTest::newRow("SID KEY on the SID Card copy") << "btnCpuKeySetSID"
                                                      << "edSIDKeySID"
                                                      << "5D2AE8C4917B3F0G"
                                                      << "SID KEY (CPU Card KEY/SID) is not 16 hexadecimal digits." << true;
        QTest::newRow("APP ID") << "btnCpuKeySet"
                                << "edCpuAppId"
                                << "22G7"
                                << "APP ID (CPU Card KEY/SID) holds \"22G7\", which is not 4 hexadecimal digits." << false;
        QTest::newRow("FILE NO") << "btnCpuKeySet"
                                 << "edCpuFileId"
                                 << "501"
                                 << "FILE NO (CPU Card KEY/SID) holds \"501\", which is not 4 hexadecimal digits." << false;
        QTest::newRow("SID#2 key") << "btnSID2Set"
                                   << "edSID2Key"
                                   << "62B9F03E4A7D1C8"
                                   << "SID KEY (SID KEY#2 Expiration date) is not 16 hexadecimal digits." << true;
        // The date message continues after "not a real date", so only its start is compared.
        QTest::newRow("SID#2 date") << "btnSID2Set"
                                    << "edSID2End"
                                    << "2022/2/30 08:00"
                                    << "Downtime (SID KEY#2 Expiration date) holds \"2022/2/30 08:00\", which is not a real date" << false;
    }
    void refusedBeforeTheLinkOpens()
    {
        QFETCH(QString, button);
        QFETCH(QString, edit);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(bool, secret);
        // A running simulator and a prepared link show that validation happens before any
        // connection: the link must still be closed afterwards.
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.setText(qPrintable(edit), value);
        QVERIFY(f.click(qPrintable(button)));
        const QString status = f.window->statusText();
        QVERIFY2(status.startsWith(message), qPrintable(status));
        QVERIFY2(status.endsWith(QStringLiteral("Nothing was sent.")), qPrintable(status));
        // Empty values are skipped because every string contains the empty string.
        if (secret && !value.isEmpty())
            QVERIFY2(!status.contains(value), qPrintable(status));
        // An empty traffic field shows that no frame was built.
        QVERIFY(f.text("edCmdTX").isEmpty());
        QVERIFY(!f.window->linkOpen());
        // The refusal is also signalled by the beeper; its last frequency is the value checked.
        QCOMPARE(f.window->beeper().lastFrequency(), 300);
    }

    // No simulator is needed, because the refusal comes before any link is used.
    void refusalsSpeakTheCurrentLanguage()
    {
        WindowFixture f;
        f.open();
        f.window->setLanguage(1);
        f.setText("edSID2End", QStringLiteral("2022/13/1 08:00"));
        QVERIFY(f.click("btnSID2Set"));
        // The Simplified Chinese caption of the date label is empty: the group names the field.
        QVERIFY2(f.window->statusText().startsWith(QStringLiteral("SID 密钥#2 到期日 的内容")), qPrintable(f.window->statusText()));
        f.setText("edSID2End", QStringLiteral("2022/12/1 08:00"));
        f.setText("edSID2Key", QStringLiteral("62B9F03E4A7D1C8X"));
        QVERIFY(f.click("btnSID2Set"));
        // The key's length error is worded in the current language too.
        QVERIFY2(f.window->statusText().startsWith(QStringLiteral("SID 密钥 (SID 密钥#2 到期日) 不是16 位十六进制数字")),
            qPrintable(f.window->statusText()));
        // The bad key's digits are not echoed in any language.
        QVERIFY(!f.window->statusText().contains(QStringLiteral("62B9")));
    }

    void idSectorSetThenGetInAFreshWindow_data()
    {
        // Each traffic test runs once over a TCP link and once over a pseudo-terminal link to the
        // simulator.
        QTest::addColumn<bool>("tcp");
        QTest::newRow("tcp") << true;
        QTest::newRow("pty") << false;
    }
    void idSectorSetThenGetInAFreshWindow()
    {
        QFETCH(bool, tcp);
        // The simulator outlives both windows, so the second window reads what the first stored.
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, tcp);
        f.check("chkM1Enabled", true);
        f.check("rbM1IDKeyB", true);
        f.get<QScrollBar>("sbM1IDSector")->setValue(5);
        f.get<QScrollBar>("sbM1IDBlock")->setValue(2);
        f.get<QScrollBar>("sbM1IDStart")->setValue(3);
        f.get<QScrollBar>("sbM1IDByte")->setValue(8);
        f.check("chkM1Inv", true);
        f.get<QComboBox>("cmbM1IDKeyErr")->setCurrentIndex(2);
        f.setText("edM1Key", QStringLiteral("A1B2C3D4E5F6"));
        QVERIFY(f.click("btnM1IDSector"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // The traffic fields show every key byte as "**"; the wire carries the key.
        const QString sent = tx("05 00 14 80 00 04 01 01 61 05 02 03 08 01 02") + masked(6) + QStringLiteral("00 00 ");
        // Traced: enabled 01, key B 61, sector 05, block 02, start 03, count 08, reverse 01 and
        // signal 02 (the combo index). Then come the six masked key bytes and the two pad bytes
        // shown as zeros.
        QCOMPARE(f.text("edCmdTX"), sent);
        // The reply echoes only the eight setting bytes, never the key.
        QCOMPARE(f.text("edCmdRX"), tx("06 00 0C 80 00 04 01 01 61 05 02 03 08 01 02"));

        // A second window starts from defaults, so every restored control proves that the Get
        // decoded it.
        WindowFixture g;
        g.open();
        g.useSim(sim, tcp);
        QVERIFY(g.click("btnGetM1IDSector"));
        QCOMPARE(g.window->statusText(), QStringLiteral("Command ok."));
        // The Get frame has no payload, so its third byte is 04.
        QCOMPARE(g.text("edCmdTX"), tx("05 00 04 80 00 04 01"));
        QVERIFY(g.get<QCheckBox>("chkM1Enabled")->isChecked());
        QVERIFY(g.get<QRadioButton>("rbM1IDKeyB")->isChecked());
        QCOMPARE(g.get<QLabel>("pnM1IDSector")->text(), QStringLiteral("5"));
        QCOMPARE(g.get<QScrollBar>("sbM1IDBlock")->value(), 2);
        QCOMPARE(g.get<QScrollBar>("sbM1IDStart")->value(), 3);
        QCOMPARE(g.get<QLabel>("pnM1IDByte")->text(), QStringLiteral("8"));
        QVERIFY(g.get<QCheckBox>("chkM1Inv")->isChecked());
        QCOMPARE(g.get<QComboBox>("cmbM1IDKeyErr")->currentIndex(), 2);
        // The UHF copy's block label follows the restored value.
        QCOMPARE(g.get<QLabel>("pnM1IDBlockUHF")->text(), QStringLiteral("2"));
        // The key never comes back: the edit is masked, its text unchanged, on both pages.
        QVERIFY(isMasked(g.get<QLineEdit>("edM1Key")));
        QVERIFY(isMasked(g.get<QLineEdit>("edM1KeyUHF")));
        // The edit still holds its built-in default, not the key the first window sent.
        QCOMPARE(g.text("edM1Key"), QStringLiteral("3C7A91E4B25D"));
        QVERIFY(g.get<QLineEdit>("edM1Key")->styleSheet().contains(QStringLiteral("lineedit-password-character: 42")));
        // Only a click into the key edit itself shows it again.
        clickInto(g, "edM1RWKey");
        // A click into a different key edit leaves this one masked.
        QVERIFY(isMasked(g.get<QLineEdit>("edM1Key")));
        clickInto(g, "edM1KeyUHF");
        // A click into either copy unmasks both the copy and the original.
        QVERIFY(!isMasked(g.get<QLineEdit>("edM1Key")));
        QVERIFY(!isMasked(g.get<QLineEdit>("edM1KeyUHF")));

        f.window->close();
        g.window->close();
        // The key sent from the first window was never written to the settings file.
        QVERIFY(!settingsFileText(f).contains(QStringLiteral("A1B2C3D4E5F6")));
    }

    void reportedValuesOutsideTheControls()
    {
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        // The reader holds sector 45 and error signal 7; a CPU key number 0.
        sendRaw(f, "0401", "01602D0000040007FFFFFFFFFFFF0000");
        // The Get writes the stored values into the page, where they meet the controls' ranges.
        QVERIFY(f.click("btnGetM1IDSector"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // The out-of-range sector is clamped to 39 on both the original and the copy.
        QCOMPARE(f.get<QScrollBar>("sbM1IDSector")->value(), 39);
        QCOMPARE(f.get<QLabel>("pnM1IDSector")->text(), QStringLiteral("39"));
        QCOMPARE(f.get<QLabel>("pnM1IDSectorUHF")->text(), QStringLiteral("39"));
        // Signal 7 has no combo entry, so nothing is selected (-1) rather than a wrong entry.
        QCOMPARE(f.get<QComboBox>("cmbM1IDKeyErr")->currentIndex(), -1);
        QCOMPARE(f.get<QComboBox>("cmbM1IDKeyErrUHF")->currentIndex(), -1);
        // The last frame is kept to show that the refused Set sends nothing.
        const QString lastSent = f.text("edCmdTX");
        QVERIFY(f.click("btnM1IDSector"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Err Msg (ID auto sector/block/byte) has no entry selected. Nothing was sent."));
        QCOMPARE(f.text("edCmdTX"), lastSent);

        for (const char *number : { "00", "09" }) {
            // The raw data are app ID 1234, file ID ABCD, the key-number byte, three zero bytes
            // and 48 zero digits for the 24 key bytes, 32 bytes in all.
            sendRaw(f, "0407", qPrintable(QStringLiteral("1234ABCD") + QLatin1String(number) + QStringLiteral("000000") + QString(48, QLatin1Char('0'))));
            QVERIFY(f.click("btnCpuKeyGet"));
            QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
            QCOMPARE(f.text("edCpuAppId"), QStringLiteral("1234"));
            QCOMPARE(f.text("edCpuFileIdSID"), QStringLiteral("ABCD"));
            // Key numbers 0 and 9 both fall outside the combo's entries, leaving nothing selected,
            // so Set refuses until the user picks one.
            QCOMPARE(f.get<QComboBox>("cmbCpuKeyNo")->currentIndex(), -1);
            QVERIFY(f.click("btnCpuKeySet"));
            QCOMPARE(f.window->statusText(), QStringLiteral("KEY NO (CPU Card KEY/SID) has no entry selected. Nothing was sent."));
        }
    }

    void blockReadAndWrite_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("tcp") << true;
        QTest::newRow("pty") << false;
    }
    void blockReadAndWrite()
    {
        QFETCH(bool, tcp);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, tcp);
        // Block 0 of sector 1 as the simulated card holds it, in hex.
        const QString sector1Block0 = QStringLiteral("51334C20534543544F52203120000000");

        // "Auto KEY": the reader's own key (all F at first) does not open sector 1 ...
        f.check("chkEEPROM", true);
        // Auto KEY hides the typed-key edit, and the request then carries no key.
        QVERIFY(f.get("edM1RWKey")->isHidden());
        QVERIFY(f.click("btnM1Read"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Authent fail!"));
        // A failed authentication turns the indicator yellow and still shows the card's UID, while
        // the read field stays empty.
        QCOMPARE(f.window->indicatorColor(), QColor(0xFF, 0xFF, 0x00));
        QCOMPARE(f.get<QLabel>("pnM1Uid")->text(), QStringLiteral("UID:00000000C3B2A104"));
        QVERIFY(f.text("edM1Read").isEmpty());
        // Auto KEY read: a 16-byte payload with key A 60, sector 01 and block 00, so the third
        // byte is 14.
        QCOMPARE(f.text("edCmdTX"), tx("05 00 14 80 00 04 03 60 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
        // ... after the ID sector is given the sector's key, it does.
        QVERIFY(f.click("btnM1IDSector"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QVERIFY(f.click("btnM1Read"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.text("edM1Read"), sector1Block0);

        // A typed key: a wrong one is refused by the card, the right one reads.
        f.check("chkEEPROM", false);
        // With Auto KEY off, the edit returns and its typed key goes into the request.
        QVERIFY(!f.get("edM1RWKey")->isHidden());
        f.setText("edM1RWKey", QStringLiteral("FFFFFFFFFFFF"));
        QVERIFY(f.click("btnM1Read"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Authent fail!"));
        QVERIFY(f.text("edM1Read").isEmpty());
        QCOMPARE(f.text("edCmdTX"),
            tx("05 00 1C 80 00 04 03 60 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00") + masked(6) + QStringLiteral("00 00 "));
        f.setText("edM1RWKey", QStringLiteral("3C7A91E4B25D"));

        // Write, then read back.
        f.get<QScrollBar>("sbM1Block")->setValue(1);
        // The right key for sector 1 stays in the edit for this write to block 1.
        f.setText("edM1Write", QStringLiteral("00112233445566778899AABBCCDDEEFF"));
        QVERIFY(f.click("btnM1Write"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // A write leaves the read field empty; only reads fill it.
        QVERIFY(f.text("edM1Read").isEmpty());
        // The frame ends with the 16 data bytes, after the masked key and its two pad bytes.
        QVERIFY(f.text("edCmdTX").endsWith(QStringLiteral("00 00 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF ")));
        QVERIFY(f.click("btnM1Read"));
        QCOMPARE(f.text("edM1Read"), QStringLiteral("00112233445566778899AABBCCDDEEFF"));

        // Sector 2: key A reads, but its access bits let only key B write.
        f.get<QScrollBar>("sbM1Sector")->setValue(2);
        // The all-F key opens sector 2, first as key A, which may only read.
        f.get<QScrollBar>("sbM1Block")->setValue(0);
        f.setText("edM1RWKey", QStringLiteral("FFFFFFFFFFFF"));
        QVERIFY(f.click("btnM1Write"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Authent fail!"));
        // The same key as key B passes the sector's write condition.
        f.check("rbM1RWKeyB", true);
        QVERIFY(f.click("btnM1Write"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));

        // A trailer reads with key A as zeros; one that would lock the sector is not sent.
        f.check("rbM1RWKeyA", true);
        f.get<QScrollBar>("sbM1Sector")->setValue(0);
        f.get<QScrollBar>("sbM1Block")->setValue(3);
        QVERIFY(f.click("btnM1Read"));
        // Key A reads back as zeros, while the access bits and key B are visible.
        QCOMPARE(f.text("edM1Read"), QStringLiteral("000000000000FF078069FFFFFFFFFFFF"));
        const QString lastSent = f.text("edCmdTX");
        f.setText("edM1Write", QString(32, QLatin1Char('F')));
        // An all-F trailer fails the access-bit check, so the page refuses it and the traffic
        // field keeps the previous frame.
        QVERIFY(f.click("btnM1Write"));
        QVERIFY2(f.window->statusText().startsWith(QStringLiteral("Block 3 of sector 0 is the sector trailer")),
            qPrintable(f.window->statusText()));
        QCOMPARE(f.text("edCmdTX"), lastSent);
        // A good trailer goes, its keys masked in the traffic fields.
        f.setText("edM1Write", QStringLiteral("A0A1A2A3A4A5FF078069B0B1B2B3B4B5"));
        QVERIFY(f.click("btnM1Write"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // Only the two keys are masked; the access bytes FF 07 80 69 stay visible.
        QVERIFY(f.text("edCmdTX").endsWith(masked(6) + QStringLiteral("FF 07 80 69 ") + masked(6)));
        // The reply does not echo the new key A.
        QVERIFY(!f.text("edCmdRX").contains(QStringLiteral("A0 A1")));
        // Sector 0 now opens only with the new key A, as the read of block 1 shows.
        f.setText("edM1RWKey", QStringLiteral("A0A1A2A3A4A5"));
        f.get<QScrollBar>("sbM1Block")->setValue(1);
        QVERIFY(f.click("btnM1Read"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
    }

    void noCardInTheField()
    {
        SimProcess sim;
        // With no card in the simulator's field, every block access fails at the reader and the
        // UID placeholder stays.
        QVERIFY(sim.start({ "--card", "none" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        QVERIFY(f.click("btnM1Read"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command error!"));
        QCOMPARE(f.get<QLabel>("pnM1Uid")->text(), QStringLiteral("----------------"));
        QVERIFY(f.click("btnM1Write"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command error!"));
    }

    void cpuAndSid2Keys_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("tcp") << true;
        QTest::newRow("pty") << false;
    }
    void cpuAndSid2Keys()
    {
        QFETCH(bool, tcp);
        SimProcess sim;
        QVERIFY(sim.start());
        WindowFixture f;
        f.open();
        f.useSim(sim, tcp);
        f.setText("edCpuAppId", QStringLiteral("3A01"));
        f.setText("edCpuFileId", QStringLiteral("0F02"));
        // Combo index 2 is key number 3, sent as byte 03.
        f.get<QComboBox>("cmbCpuKeyNo")->setCurrentIndex(2);
        f.setText("edCpuKey", QStringLiteral("00112233445566778899AABBCCDDEEFF"));
        QVERIFY(f.click("btnCpuKeySet"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // The 24 masked bytes are the 16-byte app key and the 8-byte SID key.
        QCOMPARE(f.text("edCmdTX"), tx("05 00 24 80 00 04 07 3A 01 0F 02 03 00 00 00") + masked(24));
        QCOMPARE(f.text("edCmdRX"), tx("06 00 0C 80 00 04 07 3A 01 0F 02 03 00 00 00"));
        f.setText("edSID2End", QStringLiteral("2023/12/31 23:59"));
        // Mode index 2 is sent as byte 02 after the date bytes.
        f.get<QComboBox>("cmbSID2Mode")->setCurrentIndex(2);
        QVERIFY(f.click("btnSID2Set"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.text("edCmdTX"), tx("05 00 14 80 00 04 08 07 E7 0C 1F 17 3B 02 00") + masked(8));

        WindowFixture g;
        g.open();
        g.useSim(sim, tcp);
        // The SID Card copy's Get fills the original's edits as well.
        QVERIFY(g.click("btnCpuKeyGetSID"));
        QCOMPARE(g.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(g.text("edCpuAppId"), QStringLiteral("3A01"));
        QCOMPARE(g.text("edCpuFileId"), QStringLiteral("0F02"));
        QCOMPARE(g.get<QComboBox>("cmbCpuKeyNoSID")->currentText(), QStringLiteral("3"));
        // After a Get, all four CPU key edits are masked, originals and copies alike.
        for (const char *name : { "edCpuKey", "edSIDKey", "edCpuKeySID", "edSIDKeySID" })
            QVERIFY2(isMasked(g.get<QLineEdit>(name)), name);
        // A click into a SID key edit shows that key only.
        clickInto(g, "edSIDKeySID");
        QVERIFY(!isMasked(g.get<QLineEdit>("edSIDKey")));
        QVERIFY(isMasked(g.get<QLineEdit>("edCpuKey")));
        clickInto(g, "edCpuKey");
        // A click into the app key unmasks its SID Card copy as well.
        QVERIFY(!isMasked(g.get<QLineEdit>("edCpuKeySID")));

        QVERIFY(g.click("btnSID2Get"));
        QCOMPARE(g.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(g.text("edSID2End"), QStringLiteral("2023/12/31 23:59"));
        QCOMPARE(g.get<QComboBox>("cmbSID2Mode")->currentIndex(), 0); // the mode is not read back
        QVERIFY(isMasked(g.get<QLineEdit>("edSID2Key")));
        clickInto(g, "edSID2Key");
        QVERIFY(!isMasked(g.get<QLineEdit>("edSID2Key")));
    }

    void uhfCopySetsAModelWithoutTheMifarePage()
    {
        SimProcess sim;
        // Posing as this model, the simulator makes Connect hide the Mifare tab, so the ID-sector
        // settings are reachable only through the UHF copy.
        QVERIFY(sim.start({ "--model", "8103" }));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        QVERIFY(f.click("btnConnect"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QVERIFY(!isShown(f.get("tsM1")));
        QVERIFY(isShown(f.get("tsUHF")));

        f.check("chkM1EnabledUHF", true);
        f.get<QScrollBar>("sbM1IDSectorUHF")->setValue(7);
        f.get<QScrollBar>("sbM1IDByteUHF")->setValue(10);
        f.get<QComboBox>("cmbM1IDKeyErrUHF")->setCurrentIndex(3);
        f.setText("edM1KeyUHF", QStringLiteral("0A1B2C3D4E5F"));
        QVERIFY(f.click("btnM1IDSectorUHF"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        // Start and block stay at 0, count 10 goes as 0A, and the combo's index 3 goes as the
        // signal byte 03.
        QCOMPARE(f.text("edCmdTX"), tx("05 00 14 80 00 04 01 01 60 07 00 00 0A 00 03") + masked(6) + QStringLiteral("00 00 "));

        // The key typed on the copy is the one the reader got: with it, "Auto KEY" does not
        // open sector 1; with the sector's key typed there, it does.
        f.check("chkEEPROMSID", true);
        // The read is clicked through the hidden Mifare page with the SID Card copy's Auto KEY box
        // checked. With the copy's key on the reader, Auto KEY fails on sector 1.
        QVERIFY(f.click("btnM1Read"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Authent fail!"));
        f.setText("edM1KeyUHF", QStringLiteral("3C7A91E4B25D"));
        // Sending the default key makes the reader's Auto KEY open sector 1.
        QVERIFY(f.click("btnM1IDSectorUHF"));
        QVERIFY(f.click("btnM1Read"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));

        QVERIFY(f.click("btnGetM1IDSectorUHF"));
        // The Get restores sector 7 and masks the key once more.
        QCOMPARE(f.get<QLabel>("pnM1IDSectorUHF")->text(), QStringLiteral("7"));
        QVERIFY(isMasked(f.get<QLineEdit>("edM1KeyUHF")));
        f.window->close();
        const QString stored = settingsFileText(f);
        QVERIFY(!stored.isEmpty()); // the connect kept the link settings
        // Neither key typed on the copy reaches the file, in either letter case.
        QVERIFY(!stored.contains(QStringLiteral("0A1B2C3D4E5F"), Qt::CaseInsensitive));
        QVERIFY(!stored.contains(QStringLiteral("3C7A91E4B25D"), Qt::CaseInsensitive));
    }
};

// QTEST_MAIN supplies main(), creating the application object that widgets need and running every
// slot. The moc include compiles the Q_OBJECT code generated for this class.
QTEST_MAIN(TestCards)
#include "test_cards.moc"

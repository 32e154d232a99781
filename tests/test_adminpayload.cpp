// Device administration, card types, communication key and second port: payloads and reply
// decoding, and how the simulated reader answers those commands.
#include <QtTest>

#include "cardtype.h"
#include "commoptions.h"
#include "devicesettings.h"
#include "frame.h"
#include "readerlogic.h"
#include "readertext.h"
#include "testbytes.h"

using namespace q3l;

namespace {

// Gives an unsigned view for the decoders. The pointer stays valid only while the array lives
// unchanged; a temporary lasts until the end of the full expression, which covers the decode call.
const std::uint8_t *bytes(const QByteArray &b)
{
    return reinterpret_cast<const std::uint8_t *>(b.constData());
}

// A normalised reply of command code with this payload.
QByteArray reply(const char *code, const QByteArray &payload)
{
    // A reply is a five-byte prefix, the two code bytes, then the payload, so its length is 7 plus
    // the payload; an 8-byte payload gives 15, the length most decode calls below pass.
    return hex("06 00 00 80 00") + hex(code) + payload;
}

// One request to the simulated bus as the tool frames it: the reply payload in hex, or
// "silent" when nobody answers.
QByteArray ask(
    sim::ReaderBus &bus, std::uint16_t command, const QByteArray &payload, const Addressing &addressing = {}, int channelBaud = 0)
{
    // Frames the request with buildRequest and parses it back as the reader receives it before
    // handing it to the bus. channelBaud is the line speed the request came in on; these tests
    // leave it 0 for TCP.
    const auto answer = bus.handle(parseRequest(buildRequest(addressing, command, payload)), channelBaud);
    // No answer at all, or an answer without reply bytes, both count as silence.
    if (!answer || !answer->reply)
        return "silent";
    // The reply repeats the request's address after its first seven bytes: two bytes by ID, four
    // by serial, none otherwise. byId(300) gives width 2, so the payload starts at byte 9.
    const int width = addressing.mode == AddressMode::ById ? 2 : addressing.mode == AddressMode::BySerial ? 4 : 0;
    // Lower-case hex with blanks; an acknowledged reply without payload gives an empty string,
    // which differs from "silent".
    return answer->reply->mid(7 + width).toHex(' ');
}

QByteArray spaced(const QByteArray &bytes)
{
    return bytes.toHex(' ');
}

Addressing byId(std::uint16_t id)
{
    // Only the mode and the ID are set; the other two fields are zero and false.
    return Addressing { AddressMode::ById, id, 0, false };
}

} // namespace

// Each name_data slot fills rows that the matching slot reads with QFETCH or QTEST. The first half
// checks payload encoders and reply decoders on fixed bytes; the second half drives a
// sim::ReaderBus through ask().
class TestAdminPayload : public QObject
{
    Q_OBJECT
private slots:
    void requests_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("line 921600, even") << encodeLineSettings(8, 2) << hex("00 0E 10 00 02 08 01 00");
        QTest::newRow("line 4800, none") << encodeLineSettings(0, 0) << hex("00 00 12 C0 00 08 01 00");
        // Per the row name, a speed index outside the list, here 9, falls back to 115200.
        QTest::newRow("line: unlisted index is 115200") << encodeLineSettings(9, 1) << hex("00 01 C2 00 01 08 01 00");
        QTest::newRow("ID 300") << encodeDeviceId(0x23550001, 300) << hex("23 55 00 01 01 2C 00 00");
        QTest::newRow("reboot") << encodeSystemAction(0xA1B2C3D4, SystemAction::Reboot) << hex("A1 B2 C3 D4 00 00 00 01");
        QTest::newRow("factory default") << encodeSystemAction(0x23550001, SystemAction::FactoryDefault) << hex("23 55 00 01 00 00 00 02");
        QTest::newRow("identity") << identityRequest() << hex("00 01 00 00 00 00 00 00");
        // Names are filled with blanks, never zeros, whatever the code page.
        QTest::newRow("name AB") << encodeDeviceNameWrite(hex("DEADBEEF"), encodeReaderText("AB", {}, kDeviceNameBytes).bytes)
                                 << hex("DE AD BE EF") + QByteArray("AB          ");
        // Each of the two characters takes two bytes, so 8 of the 12 name bytes remain and are
        // blanks.
        QTest::newRow("name of double-byte characters")
            << encodeDeviceNameWrite(hex("01020304"), encodeReaderText(QStringLiteral("大門"), {}, kDeviceNameBytes).bytes)
            << hex("01 02 03 04 A4 6A AA F9") + QByteArray(8, ' ');
        // A name of exactly twelve bytes is sent as it is, with no padding.
        QTest::newRow("name of twelve") << encodeDeviceNameWrite(hex("01020304"), QByteArray("ABCDEFGHIJKL"))
                                        << hex("01 02 03 04") + QByteArray("ABCDEFGHIJKL");
        // A default-constructed CardTypeSettings already holds nonzero defaults, as its expected
        // bytes show.
        QTest::newRow("card types: defaults") << encodeCardType(CardTypeSettings {}) << hex("03 00 01 01 00 0A 00 00");
        QTest::newRow("card types: all, both tests, 65535")
            << encodeCardType(CardTypeSettings { 0x7F, 5, true, true, 2, 65535 }) << hex("7F 00 65 02 FF FF 00 00");
        QTest::newRow("card types: LF OFF, UHF OFF, CPU only")
            << encodeCardType(CardTypeSettings { HfCpu, 0, false, false, 0, 0 }) << hex("08 00 00 00 00 00 00 00");
        // The 16 key bytes follow an 8-byte head, the span commKeySpans reports; with encryption
        // on, the first byte is the mode the simulator later stores as 0x5A, and with it off the
        // key is still sent.
        QTest::newRow("AES-128 with the factory key") << encodeCommKey(true, hex("C1D94E7A28B65F03A7E0194DB3C6258F"))
                                                      << hex("5A 00 00 00 00 00 00 00 C1 D9 4E 7A 28 B6 5F 03 A7 E0 19 4D B3 C6 25 8F");
        QTest::newRow("encryption off") << encodeCommKey(false, hex("00112233445566778899AABBCCDDEEFF"))
                                        << hex("00 00 00 00 00 00 00 00 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF");
        QTest::newRow("COMM #2: 19200,E,8,1, mode #1")
            << encodeSecondPort(SecondPortSettings { 0, secondPortSpeedForIndex(2), 2 }) << hex("00 00 00 4B 00 02 08 01");
        // Index -1, nothing chosen, gives 115200.
        QTest::newRow("COMM #2: no selection is 115200, mode #2")
            << encodeSecondPort(SecondPortSettings { 1, secondPortSpeedForIndex(-1), 1 }) << hex("01 00 01 C2 00 01 08 01");
    }
    void requests()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, expected);
        // Comparing hex text makes a mismatch print as spaced bytes.
        QCOMPARE(payload.toHex(' '), expected.toHex(' '));
    }

    // The first argument is the speed index and the second the parity: 0 gives n, 1 gives o, 2
    // gives e.
    void lineTextsFollowTheLink()
    {
        QCOMPARE(lineSettingsText(3, 0), QStringLiteral("38400,n,8,1"));
        QCOMPARE(lineSettingsText(2, 2), QStringLiteral("19200,e,8,1"));
        QCOMPARE(lineSettingsText(8, 1), QStringLiteral("921600,o,8,1"));
    }

    void nameWriteCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("code"); // empty: refused
        QTest::newRow("upper case") << "5A3CC3A5" << hex("5A3CC3A5");
        QTest::newRow("lower case, blanks around") << " 0a0b0c0d " << hex("0A0B0C0D");
        // Only exactly eight hex digits are taken, after surrounding blanks are trimmed and in
        // either case; a 0x prefix is refused.
        QTest::newRow("seven digits") << "5A3CC3A" << QByteArray();
        QTest::newRow("ten digits") << "5A3CC3A5FF" << QByteArray();
        QTest::newRow("prefixed") << "0x5A3CC3A5" << QByteArray();
        QTest::newRow("not hexadecimal") << "5A3CC3AG" << QByteArray();
        QTest::newRow("empty") << "" << QByteArray();
    }
    void nameWriteCode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, code);
        // value_or turns a refused text into an empty array, which is what the refused rows
        // expect.
        QCOMPARE(parseNameWriteCode(text).value_or(QByteArray()), code);
    }

    void identityRecord()
    {
        const QByteArray r = reply("00 01", hex("81 41 01 2C 01 07 00 00 23 55 00 0A 12 34 56 78"));
        // 23 is 7 plus the 16-byte payload.
        const auto record = decodeIdentityRecord(bytes(r), 23);
        QVERIFY(record);
        QCOMPARE(int(record->modelCode), 0x8141);
        QCOMPARE(record->serial, 0x2355000AU);
        // The serial prints as eight hex digits, the ID in decimal and the version as four digits.
        QCOMPARE(identityVersionText(*record), QStringLiteral("S/N:2355000A  ID:300  VER:0107"));
        QCOMPARE(identityPidCidText(record->pidCid), QStringLiteral("PID/CID:12345678"));
        QCOMPARE(eightDigitHex(0xAB), QStringLiteral("000000AB"));
        // A length of 15, with only eight payload bytes, is not taken as an identity record.
        QVERIFY(!decodeIdentityRecord(bytes(r), 15)); // the short form is not an identity record here
    }

    // Known parts print with "=" as their size in bits and bytes, 1 Mb being 128 KB; unknown ones
    // print with ":" as the raw ID in eight hex digits. 7FC22401 differs from a known ID only in
    // its last byte and is still not matched.
    void memoryTexts_data()
    {
        QTest::addColumn<quint32>("fram");
        QTest::addColumn<quint32>("flash");
        QTest::addColumn<QString>("text");
        QTest::newRow("1 Mbit, unknown flash") << 0x7FC22400U << 0x00C84099U << "FRAM=1Mb(128KB)   FLASH:00C84099";
        QTest::newRow("2 Mbit revision 08, 128 Mbit") << 0x7FC22508U << 0x00C84018U << "FRAM=2Mb(256KB)   FLASH=128Mb(16MB)";
        QTest::newRow("512 Kbit, 64 Mbit") << 0x7FC22300U << 0x00C84017U << "FRAM=512Kb(64KB)   FLASH=64Mb(8MB)";
        QTest::newRow("256 Kbit revision 08, 32 Mbit") << 0x7FC22208U << 0x00C84016U << "FRAM=256Kb(32KB)   FLASH=32Mb(4MB)";
        QTest::newRow("neither known") << 0x7FC22401U << 0U << "FRAM:7FC22401   FLASH:00000000";
    }
    void memoryTexts()
    {
        QFETCH(quint32, fram);
        QFETCH(quint32, flash);
        QFETCH(QString, text);
        QByteArray payload;
        // Writes each 32-bit ID most significant byte first, shifting by 24, 16, 8 and 0; the cast
        // keeps the low eight bits, so 0x7FC22400 becomes 7F C2 24 00.
        for (quint32 id : { fram, flash }) {
            for (int shift = 24; shift >= 0; shift -= 8)
                payload.append(static_cast<char>(id >> shift));
        }
        const QByteArray r = reply("00 1F", payload);
        // 15 is 7 plus the two four-byte IDs; a length of 7 leaves no payload and is refused.
        QCOMPARE(memoryText(*decodeMemoryIds(bytes(r), 15)), text);
        QVERIFY(!decodeMemoryIds(bytes(r), 7));
    }

    void cardTypeReplies_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<int>("hf");
        QTest::addColumn<int>("lf");
        QTest::addColumn<bool>("lfPower");
        QTest::addColumn<bool>("hfPower");
        QTest::addColumn<int>("uhf");
        QTest::addColumn<int>("sameCard");
        // Byte 9 of the reply is the third block byte, 7 prefix bytes plus 2.
        QTest::newRow("byte 9 = 0x65") << hex("03 00 65 01 00 0A 00 00") << 0x03 << 5 << true << true << 1 << 10;
        // Only the seven low bits of the HF flags are kept: FF gives 0x7F.
        QTest::newRow("bytes 8, 13, 14 and bit 7 ignored") << hex("FF FF 02 02 01 2C FF FF") << 0x7F << 2 << false << false << 2 << 300;
        // LF type 15 and UHF type 7 come back as read, without clamping.
        QTest::newRow("LF type beyond the list") << hex("00 00 0F 07 FF FF 00 00") << 0x00 << 15 << false << false << 7 << 65535;
    }
    void cardTypeReplies()
    {
        QFETCH(QByteArray, block);
        const QByteArray r = reply("02 03", block);
        const auto settings = decodeCardType(bytes(r), 15);
        QVERIFY(settings);
        QTEST(int(settings->hfFlags), "hf");
        QTEST(settings->lfType, "lf");
        QTEST(settings->lfPower, "lfPower");
        QTEST(settings->hfPower, "hfPower");
        QTEST(settings->uhfType, "uhf");
        QTEST(int(settings->sameCardTime), "sameCard");
        // A reply one byte longer, 16 instead of 15, is refused, so the length has to match
        // exactly.
        QVERIFY(!decodeCardType(bytes(r + QByteArray(1, '\0')), 16));
    }

    void secondPortReplies()
    {
        const QByteArray listed = reply("00 05", hex("01 00 00 4B 00 02 08 01"));
        // The parentheses keep the commas of the braced value from splitting the macro arguments.
        QCOMPARE(*decodeSecondPort(bytes(listed), 15), (SecondPortSettings { 1, 19200, 2 }));
        const QByteArray unlisted = reply("00 05", hex("00 00 03 D0 90 00 08 01"));
        // A speed that is not in the list, 250000, still decodes, but it has no list index.
        const auto settings = decodeSecondPort(bytes(unlisted), 15);
        QCOMPARE(settings->speed, 250000U);
        QVERIFY(!secondPortIndexForSpeed(settings->speed));
        // The list runs from 4800 at index 0 to 115200 at index 5.
        QCOMPARE(secondPortIndexForSpeed(115200), 5);
        QCOMPARE(secondPortIndexForSpeed(4800), 0);
        QVERIFY(!decodeSecondPort(bytes(listed), 7));
        QCOMPARE(commKeySpans().size(), 1);
        QCOMPARE(commKeySpans().front().offset, 8);
        QCOMPARE(commKeySpans().front().length, 16);
    }

    // ---- the simulated reader

    void simSerialNumberedCommands()
    {
        // A bus with one reader, which answers requests without addressing.
        sim::ReaderBus bus(sim::ReaderIdentity {}, 1);
        const quint32 own = bus.reader(0).serial;
        // Another reader's serial number: silence, nothing changes.
        QCOMPARE(ask(bus, kCmdSystem, encodeSystemAction(own + 1, SystemAction::Reboot)), "silent");
        QCOMPARE(ask(bus, kCmdDeviceId, encodeDeviceId(own + 1, 9)), "silent");
        QCOMPARE(int(bus.reader(0).id), 1);
        // An empty text means an acknowledgement with no payload; only the reader's own serial
        // makes a system action count.
        QCOMPARE(ask(bus, kCmdSystem, encodeSystemAction(own, SystemAction::Reboot)), "");
        QCOMPARE(bus.reader(0).admin.reboots, 1);

        // Settings changed, then factory default: power-up blocks back, ID, line and name kept.
        QCOMPARE(ask(bus, kCmdCardType, hex("7F 00 05 02 00 01 00 00")), "7f 00 05 02 00 01 00 00");
        // A written block is echoed back whole in the reply.
        QCOMPARE(ask(bus, kCmdSecondPort, hex("01 00 00 25 80 01 08 01")), "01 00 00 25 80 01 08 01");
        QCOMPARE(ask(bus, 0x0204, hex("00 C3 00 1E 00 1E 00 00")), "00 c3 00 1e 00 1e 00 00");
        QCOMPARE(ask(bus, kCmdDeviceId, encodeDeviceId(own, 7)), spaced(encodeDeviceId(own, 7)));
        // After the ID has become 7, requests address the reader by ID 7.
        QCOMPARE(ask(bus, kCmdLineSettings, encodeLineSettings(3, 0), byId(7)), spaced(encodeLineSettings(3, 0)));
        QCOMPARE(ask(bus, kCmdSystem, encodeSystemAction(own, SystemAction::FactoryDefault), byId(7)), "");
        const sim::Reader &reader = bus.reader(0);
        QCOMPARE(reader.admin.factoryDefaults, 1);
        QCOMPARE(int(reader.id), 7);
        QCOMPARE(reader.lineBaud, 38400);
        QCOMPARE(reader.name, QByteArray("READER\0\0\0\0\0\0", 12));
        // The card-type block read back equals the encoding of default CardTypeSettings in the
        // rows above.
        QCOMPARE(ask(bus, kCmdCardType, {}, byId(7)), "03 00 01 01 00 0a 00 00");
        QCOMPARE(ask(bus, kCmdSecondPort, {}, byId(7)), "00 00 01 c2 00 00 08 01");
        QCOMPARE(ask(bus, 0x0204, {}, byId(7)), spaced(sim::defaultLedBuzzerMode()));
        QCOMPARE(ask(bus, kCmdLineSettings, {}, byId(7)), spaced(encodeLineSettings(3, 0)));
    }

    void simDeviceIdOnABus()
    {
        // The three readers get IDs 1 to 3 in order, as the checks on readers 0 and 2 show.
        sim::ReaderBus bus(sim::ReaderIdentity {}, 3);
        const quint32 second = bus.reader(1).serial;
        // The request goes to ID 2 and the reply still carries that address; then the reader
        // answers to ID 300 only.
        QCOMPARE(ask(bus, kCmdDeviceId, encodeDeviceId(second, 300), byId(2)), spaced(encodeDeviceId(second, 300)));
        // Once the ID has changed, the old ID 2 gets no answer.
        QCOMPARE(ask(bus, kCmdIdentity, identityRequest(), byId(2)), "silent");
        // The new ID, 0x012C = 300, shows in the reply after the first two bytes.
        QVERIFY(ask(bus, kCmdIdentity, identityRequest(), byId(300)).startsWith("81 33 01 2c"));
        QCOMPARE(int(bus.reader(0).id), 1);
        QCOMPARE(int(bus.reader(2).id), 3);
        const auto answer = bus.handle(parseRequest(buildRequest(byId(300), kCmdIdentity, identityRequest())));
        // Bytes 7 and 8 of the framed reply hold the address, the two bytes ask() skips for ID
        // addressing.
        QCOMPARE(answer->reply->mid(7, 2).toHex(), QByteArray("012c"));
    }

    void simLineSpeed()
    {
        sim::ReaderBus bus(sim::ReaderIdentity {}, 1);
        // Before any change the reader listens at whatever speed the line has.
        QVERIFY(ask(bus, kCmdIdentity, identityRequest(), {}, 115200) != "silent");
        // A speed no reader has, or a parity beyond 0-2: acknowledged bare, nothing kept.
        QCOMPARE(ask(bus, kCmdLineSettings, hex("00 00 30 39 00 08 01 00"), {}, 115200), "");
        QCOMPARE(ask(bus, kCmdLineSettings, hex("00 00 4B 00 03 08 01 00"), {}, 115200), "");
        // lineBaud 0 means no speed has been set, so the reader hears any line speed.
        QCOMPARE(bus.reader(0).lineBaud, 0);
        // An accepted line write is echoed and sets the speed of index 3, 38400.
        QCOMPARE(ask(bus, kCmdLineSettings, encodeLineSettings(3, 0), {}, 115200), spaced(encodeLineSettings(3, 0)));
        QCOMPARE(bus.reader(0).lineBaud, 38400);
        // Once a speed is set, requests at any other speed go unanswered.
        QCOMPARE(ask(bus, kCmdIdentity, identityRequest(), {}, 115200), "silent");
        QVERIFY(ask(bus, kCmdIdentity, identityRequest(), {}, 38400) != "silent");
        QVERIFY(ask(bus, kCmdIdentity, identityRequest()) != "silent"); // TCP has no speed
    }

    void simKeptBlocksAndAcknowledges()
    {
        sim::BusOptions options;
        options.admin.framId = 0x7FC22400;
        options.admin.flashId = 0x00C84099;
        // The memory command returns the FRAM ID and then the flash ID given here, most
        // significant byte first.
        sim::ReaderBus bus(sim::ReaderIdentity {}, 1, options);
        QCOMPARE(ask(bus, kCmdMemory, {}), "7f c2 24 00 00 c8 40 99");
        QCOMPARE(ask(bus, kCmdCardType, hex("39 00 65 02 00 14 00 00")), "39 00 65 02 00 14 00 00");
        // The short block is still acknowledged with an empty reply, and the next read returns the
        // earlier block unchanged.
        QCOMPARE(ask(bus, kCmdCardType, hex("01 02")), ""); // a short block is not taken
        QCOMPARE(ask(bus, kCmdCardType, {}), "39 00 65 02 00 14 00 00");
        QCOMPARE(ask(bus, 0x0513, QByteArray(24, 'a')), "");

        const QByteArray keyRequest = encodeCommKey(true, hex("00112233445566778899AABBCCDDEEFF"));
        // The key write is acknowledged without payload and stores both the mode byte and the key.
        QCOMPARE(ask(bus, kCmdCommKey, keyRequest), "");
        QCOMPARE(int(bus.reader(0).admin.commMode), 0x5A);
        QCOMPARE(bus.reader(0).admin.commKey, hex("00112233445566778899AABBCCDDEEFF"));
        // A key request cut to 20 bytes, short of the 8 + 16 needed, gets no reply at all, unlike
        // the short card-type block.
        QCOMPARE(ask(bus, kCmdCommKey, keyRequest.left(20)), "silent");

        // The verbose log masks the key and the device-name write code.
        const KeySpans keySpans = bus.keyBytesOf(parseRequest(buildRequest({}, kCmdCommKey, keyRequest)).request);
        // The key span lies at offset 8 and is 16 bytes long, the same as commKeySpans.
        QCOMPARE(keySpans.size(), 1);
        QCOMPARE(keySpans.front().offset, 8);
        QCOMPARE(keySpans.front().length, 16);
        // For a device-name write the span is the first four bytes, where encodeDeviceNameWrite
        // puts the write code.
        const KeySpans codeSpans = bus.keyBytesOf(parseRequest(buildRequest({}, kCmdDeviceName, QByteArray(16, 'x'))).request);
        QCOMPARE(codeSpans.size(), 1);
        QCOMPARE(codeSpans.front().offset, 0);
        QCOMPARE(codeSpans.front().length, 4);
    }
};

// Runs the slots with a QCoreApplication and no GUI; the .moc include supplies the Q_OBJECT code
// for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestAdminPayload)
#include "test_adminpayload.moc"

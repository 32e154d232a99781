// NTAG blocks, NFC mode, NDEF reads, the second Wiegand channel, polls and exciters: request
// payloads and reply decoding.
#include <QtTest>

#include "exciter.h"
#include "nfcmode.h"
#include "ntagblock.h"
#include "testbytes.h"
#include "wiegandpoll.h"

using namespace q3l;

namespace {

// A reply as the link hands it over: the 7 header bytes, then the payload.
QByteArray reply(const QByteArray &payload)
{
    return hex("06 00 00 80 00 00 00") + payload;
}

const std::uint8_t *bytes(const QByteArray &data)
{
    // Reinterprets the array's storage as unsigned bytes for the decoders, which take a pointer
    // and a count; the pointer stays valid only while the QByteArray lives unchanged, so each
    // caller passes a named local.
    return reinterpret_cast<const std::uint8_t *>(data.constData());
}

int count(const QByteArray &data)
{
    // Narrows Qt's size type to the int count the decoders take; the test buffers here are a few
    // dozen bytes at most.
    return static_cast<int>(data.size());
}

} // namespace

// Each xxx_data slot fills rows that QtTest runs one by one through the matching xxx slot, where
// QFETCH and QTEST read the columns by name.
class TestNfcPayload : public QObject
{
    Q_OBJECT
private slots:
    void ntagRequests_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("expected");
        // A read request is 16 bytes, with the page number in byte 2 and every other byte zero;
        // page 230 becomes E6.
        QTest::newRow("read page 7") << ntagReadPayload(7) << hex("00 00 07 00 00 00 00 00 00 00 00 00 00 00 00 00");
        QTest::newRow("read last page") << ntagReadPayload(230) << hex("00 00 E6 00 00 00 00 00 00 00 00 00 00 00 00 00");
        // A write request is the 16-byte read request for the same page followed by the 16 data
        // bytes, 32 bytes in all.
        QTest::newRow("write page 7") << ntagWritePayload(7, hex("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF"))
                                      << hex("00 00 07 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                             "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF");
    }
    void ntagRequests()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, expected);
        // Comparing hex text rather than raw bytes makes a failing row print both byte lists
        // readably.
        QCOMPARE(payload.toHex(' '), expected.toHex(' '));
    }

    void ntagReplies()
    {
        // The UID is stored least significant first and shown from reply byte 22 down; the
        // block is shown in order.
        const QByteArray full = reply(hex("AA AA AA AA AA AA AA AA 04 A1 B2 C3 00 00 00 00"
                                          "E1 10 6D 00 03 0F D1 01 0B 54 02 65 6E 51 33 4C"));
        // 7 header bytes plus a 32-byte payload, so the full success reply is 39 bytes, which must
        // equal kNtagBlockReplyCount.
        QCOMPARE(count(full), kNtagBlockReplyCount);
        // The UID field 04 A1 B2 C3 00 00 00 00, read back to front, gives 00000000C3B2A104.
        QCOMPARE(ntagUidText(bytes(full)), QStringLiteral("00000000C3B2A104"));
        // The block is the 16 payload bytes after the UID field, printed in upper case with no
        // separators.
        QCOMPARE(ntagBlockText(bytes(full)), QStringLiteral("E1106D00030FD1010B5402656E51334C"));
        // A payload of 16 bytes (23 with the header) is the failure length, and the UID can still
        // be read from it.
        const QByteArray seven = reply(hex("00 00 00 00 00 00 00 00 04 5A 3C 92 B1 6E 80 00"));
        QCOMPARE(count(seven), kNtagBlockFailCount);
        // 04 5A 3C 92 B1 6E 80 00 reversed gives 00806EB1923C5A04.
        QCOMPARE(ntagUidText(bytes(seven)), QStringLiteral("00806EB1923C5A04"));
    }

    void nfcModeRequest()
    {
        NfcMode mode;
        mode.mode = 1;
        mode.siteId = 0x12345678;
        mode.errorSignal = 3;
        mode.source = 2;
        // The encoding is the mode byte, the site ID big-endian (12 34 56 78), the error signal,
        // the source and a zero byte, then the 8 key bytes unchanged.
        QCOMPARE(encodeNfcMode(mode, hex("5D 2A E8 C4 91 7B 3F 06")).toHex(' '),
            hex("01 12 34 56 78 03 02 00 5D 2A E8 C4 91 7B 3F 06").toHex(' '));
        // The key bytes are the ones marked for masking.
        QCOMPARE(kNfcModeKeyBytes.size(), 1);
        // The span starts after the 8 settings bytes and covers the 8 key bytes, matching the
        // encoded layout above.
        QCOMPARE(kNfcModeKeyBytes.front().offset, 8);
        QCOMPARE(kNfcModeKeyBytes.front().length, 8);
    }

    void nfcModeReplies_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("polling");
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("errorSignal");
        QTest::addColumn<int>("source");
        // 0x82 decodes as polling with mode 2; the site bytes 00 00 00 01 print as eight hex
        // digits.
        QTest::newRow("mode 2, polling") << reply(hex("82 00 00 00 01 01 00 00")) << true << 2 << true << "00000001" << 1 << 0;
        // 0x71 gives mode 1 with polling off: bit 7 is the polling flag, bits 4-6 are dropped, and
        // the low bits give the mode.
        QTest::newRow("bits 4-6 ignored") << reply(hex("71 DE AD BE EF 03 02 00")) << true << 1 << false << "DEADBEEF" << 3 << 2;
        // A source value of 5 is passed through as the reader sent it.
        QTest::newRow("card/phone 5 kept as reported")
            << reply(hex("00 00 00 00 01 01 05 00")) << true << 0 << false << "00000001" << 1 << 5;
        // An empty payload and a 16-byte payload both fail to decode, while the 8-byte payloads
        // above succeed.
        QTest::newRow("bare acknowledge") << reply(QByteArray()) << false << 0 << false << "" << 0 << 0;
        QTest::newRow("16-byte answer") << reply(QByteArray(16, '\0')) << false << 0 << false << "" << 0 << 0;
    }
    void nfcModeReplies()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, decodes);
        const auto mode = decodeNfcMode(bytes(data), count(data));
        QCOMPARE(mode.has_value(), decodes);
        // Fields are read only after a successful decode, since the optional is empty otherwise.
        if (!decodes)
            return;
        QTEST(mode->mode, "mode");
        QTEST(mode->polling, "polling");
        QTEST(nfcSiteIdText(mode->siteId), "site");
        QTEST(mode->errorSignal, "errorSignal");
        QTEST(mode->source, "source");
    }

    void ndefRequests()
    {
        // The offset goes big-endian into bytes 0-1, so 300 = 0x012C gives 01 2C; the other six
        // bytes are zero.
        QCOMPARE(ndefReadPayload(300).toHex(' '), hex("01 2C 00 00 00 00 00 00").toHex(' '));
        QCOMPARE(ndefReadPayload(0).toHex(' '), hex("00 00 00 00 00 00 00 00").toHex(' '));
        QCOMPARE(ndefReadPayload(65535).toHex(' '), hex("FF FF 00 00 00 00 00 00").toHex(' '));
    }

    void ndefText_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("text");
        // "LANG=en: " is 9 bytes; ABC and 4 zeros bring the data to 16 bytes.
        const QByteArray abc = QByteArray("LANG=en: ABC") + QByteArray(4, '\0');
        // In these rows only offset 0 skips the first 9 bytes as record header; each nonzero
        // offset below decodes text from byte 0.
        QTest::newRow("offset 0 skips 9 bytes") << abc << 0 << true << "ABC";
        QTest::newRow("offset 16 from byte 0") << abc << 16 << true << "LANG=en: ABC";
        // The 9 bytes 00 0F D1 01 0B 54 02 65 6E are skipped at offset 0, leaving the 7 text
        // bytes.
        QTest::newRow("default record at 0") << hex("00 0F D1 01 0B 54 02 65 6E 51 33 4C 2D 30 30 30") << 0 << true << "Q3L-000";
        // Text ends at the first zero byte; with no zero, all 32 bytes become text.
        QTest::newRow("32 bytes, no zero") << QByteArray("0123456789abcdefghijklmnopqrstuv") << 5 << true
                                           << "0123456789abcdefghijklmnopqrstuv";
        // A zero in byte 0 gives empty text, yet the decode still succeeds.
        QTest::newRow("zero first") << QByteArray(16, '\0') << 3 << true << "";
        // Text bytes are decoded as UTF-8: 7 bytes for the word plus 9 zeros make 16.
        QTest::newRow("UTF-8") << (QByteArray("Gr\xC3\xBC\xC3\x9F"
                                              "e")
            + QByteArray(9, '\0'))
                               << 1 << true << QStringLiteral("Grüße");
        // Data of 8 or 20 bytes is refused, while 16 and 32 bytes decode.
        QTest::newRow("8 data bytes") << QByteArray(8, 'A') << 1 << false << "";
        QTest::newRow("20 data bytes") << QByteArray(20, 'A') << 1 << false << "";
    }
    void ndefText()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, offset);
        QFETCH(bool, decodes);
        // 8 filler bytes of 0x55 sit before the data in the payload, so the decoder has to take
        // the data from payload offset 8.
        const QByteArray full = reply(QByteArray(8, '\x55') + data);
        const auto read = decodeNdefRead(bytes(full), count(full), static_cast<quint16>(offset));
        QCOMPARE(read.has_value(), decodes);
        if (!decodes)
            return;
        // The raw data field comes back whole, trailing zeros included.
        QCOMPARE(read->data.toHex(), data.toHex());
        QTEST(read->text, "text");
    }

    void channel2()
    {
        // Byte 0 is 01 and the ID goes big-endian into bytes 1-2.
        QCOMPARE(wieChannel2IdPayload(2).toHex(' '), hex("01 00 02 00 00 00 00 00").toHex(' '));
        QCOMPARE(wieChannel2IdPayload(65535).toHex(' '), hex("01 FF FF 00 00 00 00 00").toHex(' '));
        // The serial is bytes 0-3 (A3550001) and the ID is 0x2A = 42; the 0x99 in byte 4 does not
        // reach either value.
        const QByteArray answer = reply(hex("A3 55 00 01 99 00 2A 00"));
        const auto channel = decodeWieChannel2(bytes(answer), count(answer));
        QVERIFY(channel);
        QCOMPARE(wieSerialText(channel->serial), QStringLiteral("A3550001"));
        // IDs are printed in decimal padded to four digits, so 42 becomes 0042 while 65535 keeps
        // all five.
        QCOMPARE(wieIdText(channel->id), QStringLiteral("0042"));
        QCOMPARE(wieIdText(65535), QStringLiteral("65535"));
        const QByteArray bare = reply(QByteArray());
        QVERIFY(!decodeWieChannel2(bytes(bare), count(bare)));
    }

    void pollReads_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("text");
        const QByteArray uid = hex("34 12 CD AB 00 00 00 00");
        const QString uidText = QStringLiteral("UID:00000000ABCD1234");
        // Byte 1 is zero and byte 0 has no keypad flag, so this status answer yields no read.
        QTest::newRow("status only") << reply(hex("00 00 00 00 00 03 00 00")) << false << -1 << "";
        // Byte 2 chooses the panel: 0 and 1 give 0, 2 gives 1, 4 gives 2, 8 gives 3.
        QTest::newRow("channel 0 is CH1") << reply(hex("00 01 00 00 00 00 00 00") + uid) << true << 0 << uidText;
        QTest::newRow("channel 1 is CH1") << reply(hex("00 01 01 00 00 00 00 00") + uid) << true << 0 << uidText;
        QTest::newRow("channel 2 is CH2") << reply(hex("00 01 02 00 00 00 00 00") + uid) << true << 1 << uidText;
        QTest::newRow("channel 4 is CH3") << reply(hex("00 01 04 00 00 00 00 00") + uid) << true << 2 << uidText;
        QTest::newRow("channel 8 is CH4") << reply(hex("00 01 08 00 00 00 00 00") + uid) << true << 3 << uidText;
        // An unlisted channel value still decodes, with panel -1.
        QTest::newRow("channel 3 shows nothing") << reply(hex("00 01 03 00 00 00 00 00") + uid) << true << -1 << uidText;
        // With 0x10 in byte 0 the bytes after the first 8 are key text up to the first zero,
        // prefixed KEY:; the full reply is 23 bytes here and 31 below.
        QTest::newRow("keypad, count 23") << reply(hex("10 00 02 00 00 00 00 00") + QByteArray("1234") + QByteArray(4, '\0')) << true << 1
                                          << "KEY:1234";
        QTest::newRow("keypad, count 31") << reply(hex("10 00 00 00 00 00 00 00") + QByteArray("1234567890ABCDEF")) << true << 0
                                          << "KEY:1234567890ABCDEF";
        // In a 31-byte reply the zero padding ends the key text after 8 keys.
        QTest::newRow("keypad, count 31, 8 keys")
            << reply(hex("10 00 00 00 00 00 00 00") + QByteArray("12345678") + QByteArray(8, '\0')) << true << 0 << "KEY:12345678";
    }
    void pollReads()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, read);
        const auto decoded = decodePollRead(bytes(data), count(data));
        QCOMPARE(decoded.has_value(), read);
        if (!read)
            return;
        QTEST(decoded->panel, "panel");
        QTEST(decoded->text, "text");
    }

    void pulsesAndOutputs()
    {
        // For first argument 0, a second argument of 2 gives 0x03 and 4 or 16 give 0x05; first
        // argument 1 with 2 gives 0x0A.
        QCOMPARE(int(pulsedOutputs(0, 2)), 0x03);
        QCOMPARE(int(pulsedOutputs(0, 4)), 0x05);
        QCOMPARE(int(pulsedOutputs(0, 16)), 0x05);
        QCOMPARE(int(pulsedOutputs(1, 2)), 0x0A);
        // A first argument outside 0-1 gives no outputs.
        QCOMPARE(int(pulsedOutputs(2, 16)), 0);
        QCOMPARE(int(pulsedOutputs(-1, 16)), 0);
        // The output mask is placed in byte 3 of an otherwise zero 8-byte payload.
        QCOMPARE(wieOutputsPayload(0x0A).toHex(' '), hex("00 00 00 0A 00 00 00 00").toHex(' '));
        QCOMPARE(wieOutputsPayload(0).toHex(' '), hex("00 00 00 00 00 00 00 00").toHex(' '));
    }

    void exciterRequests_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("expected");
        // Defaults encode 30 (0x1E) in bytes 4-5 and 100 (0x64) in byte 6; the next row shows byte
        // 1 and bytes 2-3 for the first two fields.
        QTest::newRow("defaults") << encodeExciter({}) << hex("00 00 00 00 00 1E 64 00");
        // 400 = 0x0190 fills bytes 4-5 big-endian.
        QTest::newRow("loop 400") << encodeExciter({ 1, 0, 400, 100 }) << hex("00 01 00 00 01 90 64 00");
        // Each field reaches its width: 65535 in bytes 2-3, 999 = 0x03E7 in bytes 4-5, 255 in byte
        // 6.
        QTest::newRow("wide values") << encodeExciter({ 1, 65535, 999, 255 }) << hex("00 01 FF FF 03 E7 FF 00");
        // Presets fix the first three fields and the second argument gives byte 6: pair presets
        // use 30 and quad presets 60 (0x3C), with the second field at 0, 15, 30 or 45 (0x2D).
        QTest::newRow("pair #1") << encodeExciter(presetSettings(kExciterPairPresets[0], 100)) << hex("00 01 00 00 00 1E 64 00");
        QTest::newRow("pair #2") << encodeExciter(presetSettings(kExciterPairPresets[1], 100)) << hex("00 00 00 0F 00 1E 64 00");
        QTest::newRow("four #1") << encodeExciter(presetSettings(kExciterQuadPresets[0], 100)) << hex("00 01 00 00 00 3C 64 00");
        QTest::newRow("four #2") << encodeExciter(presetSettings(kExciterQuadPresets[1], 100)) << hex("00 00 00 0F 00 3C 64 00");
        QTest::newRow("four #3") << encodeExciter(presetSettings(kExciterQuadPresets[2], 100)) << hex("00 00 00 1E 00 3C 64 00");
        QTest::newRow("four #4, power 7") << encodeExciter(presetSettings(kExciterQuadPresets[3], 7)) << hex("00 00 00 2D 00 3C 07 00");
        // The area ID goes big-endian into bytes 0-1.
        QTest::newRow("area ID") << exciterAreaPayload(0xABCD) << hex("AB CD 00 00 00 00 00 00");
    }
    void exciterRequests()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, expected);
        QCOMPARE(payload.toHex(' '), expected.toHex(' '));
    }

    void exciterReplies()
    {
        const QByteArray settings = reply(hex("00 01 00 1E 01 90 C8 00"));
        // Decoding reads the same layout back: 00 1E gives 30, 01 90 gives 400 and C8 gives 200.
        QCOMPARE(decodeExciter(bytes(settings), count(settings)), (ExciterSettings { 1, 30, 400, 200 }));
        const QByteArray area = reply(hex("00 2A 00 00 00 00 00 00"));
        QCOMPARE(decodeExciterArea(bytes(area), count(area)), std::optional<quint16>(0x002A));
        const QByteArray bare = reply(QByteArray());
        // An empty payload decodes to nothing for both settings and area.
        QVERIFY(!decodeExciter(bytes(bare), count(bare)));
        QVERIFY(!decodeExciterArea(bytes(bare), count(bare)));
    }
};

QTEST_GUILESS_MAIN(TestNfcPayload)
#include "test_nfc_payload.moc"

// Frame codec, CRC, reply collection and hex-text parsing.
#include <QtTest>

#include "crc16.h"
#include "frame.h"
#include "testbytes.h"
#include "transaction.h"

using namespace q3l;

class TestFrame : public QObject
{
    Q_OBJECT
private slots:
    void crcCheckValue()
    {
        // 123456789 is the usual CRC check string, and 2189 is the CRC-16/KERMIT check value for
        // it.
        QCOMPARE(crc16Kermit(QByteArray("123456789")), std::uint16_t(0x2189));
        // Entry 128 is the reflected polynomial 8408 itself and entry 1 is 1189; together they pin
        // the table's bit order.
        QCOMPARE(crc16KermitTable()[1], std::uint16_t(0x1189));
        QCOMPARE(crc16KermitTable()[128], std::uint16_t(0x8408));
    }

    void requestFrames_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("id");
        QTest::addColumn<uint>("serial");
        QTest::addColumn<bool>("crc");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("expected");
        // The same 8-byte payload in four address forms: byte 2 is the frame size less 3, from 0C
        // for 15 bytes up to 12 hex for 21.
        const QByteArray reboot = hex("23 55 00 01 00 00 00 01");
        QTest::newRow("unaddressed") << int(AddressMode::None) << 1 << 0u << false << 0x0F << reboot
                                     << hex("05 00 0C 80 00 00 0F 23 55 00 01 00 00 00 01");
        QTest::newRow("unaddressed crc") << int(AddressMode::None) << 1 << 0u << true << 0x0F << reboot
                                         << hex("05 00 0E 80 01 00 0F 23 55 00 01 00 00 00 01 F9 7E");
        // By id adds the id as two bytes after the command, by serial adds four serial bytes
        // there, and CRC adds two bytes at the end.
        QTest::newRow("id 1 crc") << int(AddressMode::ById) << 1 << 0u << true << 0x0F << reboot
                                  << hex("05 00 10 88 01 00 0F 00 01 23 55 00 01 00 00 00 01 3B C4");
        QTest::newRow("serial crc") << int(AddressMode::BySerial) << 1 << 0x23550001u << true << 0x0F << reboot
                                    << hex("05 00 12 84 01 00 0F 23 55 00 01 23 55 00 01 00 00 00 01 AB 2F");
        QTest::newRow("empty request") << int(AddressMode::None) << 1 << 0u << false << 0x0204 << QByteArray()
                                       << hex("05 00 04 80 00 02 04");
        // Id 10 goes out as the two bytes 00 0A.
        QTest::newRow("id 10 is decimal") << int(AddressMode::ById) << 10 << 0u << false << 0x0001 << QByteArray()
                                          << hex("05 00 06 88 00 00 01 00 0A");
    }
    void requestFrames()
    {
        QFETCH(int, mode);
        QFETCH(int, id);
        QFETCH(uint, serial);
        QFETCH(bool, crc);
        QFETCH(int, command);
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, expected);
        // Aggregate order is mode, id, serial, then the CRC flag.
        Addressing a { static_cast<AddressMode>(mode), static_cast<std::uint16_t>(id), serial, crc };
        const QByteArray frame = buildRequest(a, static_cast<std::uint16_t>(command), payload);
        QCOMPARE(frame.toHex(' ').toUpper(), expected.toHex(' ').toUpper());
        // The reader side reads back what was framed.
        const ParseResult parsed = parseRequest(frame);
        QCOMPARE(int(parsed.status), int(ParseStatus::Ok));
        // The parser must consume exactly the framed bytes, no more and no fewer.
        QCOMPARE(parsed.consumed, frame.size());
        QCOMPARE(parsed.request.command, std::uint16_t(command));
        QCOMPARE(parsed.request.payload, payload);
        QVERIFY(parsed.request.addressing.crc == crc);
    }

    void everyByteAfterStartIsCovered()
    {
        const Addressing a { AddressMode::BySerial, 1, 0x23550001, true };
        const QByteArray frame = buildRequest(a, 0x0F, hex("23 55 00 01 00 00 00 01"));
        // Flips bit 0 of each byte from byte 1 to the last byte before the CRC; the CRC over bytes
        // 1 to size - 3 must change each time, so only start byte 0 is outside it.
        for (int i = 1; i < frame.size() - 2; ++i) {
            QByteArray changed = frame;
            changed[i] = static_cast<char>(changed[i] ^ 0x01);
            const auto body = reinterpret_cast<const std::uint8_t *>(changed.constData()) + 1;
            QVERIFY(crc16Kermit(body, static_cast<std::size_t>(changed.size() - 3))
                != crc16Kermit(reinterpret_cast<const std::uint8_t *>(frame.constData()) + 1, static_cast<std::size_t>(frame.size() - 3)));
        }
        QCOMPARE(static_cast<std::uint8_t>(frame[0]), kRequestStart);
    }

    void collector_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("completeAt"); // index of the byte that completes the reply, -1 for never
        QTest::addColumn<int>("count");
        // A 15-byte reply whose byte 2 is 0C = 12 = 15 - 3.
        const QByteArray reply = hex("06 00 0C 80 00 02 04 00 01 00 1E 00 1E 00 00");
        QTest::newRow("plain") << reply << 14 << 15;
        // Bytes before the 06 are skipped: four bytes of noise move completion to index 18, and
        // the count stays 15.
        QTest::newRow("noise before") << hex("FF 00 12 34") + reply << 18 << 15;
        // The loop stops feeding at completion, so the trailing bytes never reach the collector.
        QTest::newRow("trailing bytes dropped") << reply + hex("AA BB") << 14 << 15;
        // The stray 06 starts a frame that swallows the real reply; after all 18 bytes nothing has
        // completed.
        QTest::newRow("stray 06 starts a false frame") << hex("06 01 02") + reply << -1 << 18;
        // A 7-byte reply, 04 = 7 - 3, completes at index 6.
        QTest::newRow("short ack") << hex("06 00 04 80 00 00 01") << 6 << 7;
    }
    void collector()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, completeAt);
        QFETCH(int, count);
        ReplyCollector c;
        int doneAt = -1;
        for (int i = 0; i < input.size(); ++i) {
            // feed returns true on the byte that completes a reply.
            if (c.feed(static_cast<std::uint8_t>(input[i]))) {
                doneAt = i;
                break;
            }
        }
        QCOMPARE(doneAt, completeAt);
        QCOMPARE(c.count(), count);
    }

    void collectorRestartsAfterFullBuffer()
    {
        ReplyCollector c;
        // A false frame that never completes: 06 FF FF ... fills the buffer and the hunt restarts.
        c.feed(0x06);
        // 06 plus kReplyBufferSize - 2 bytes of FF leave one free slot.
        for (int i = 1; i < kReplyBufferSize - 1; ++i)
            QVERIFY(!c.feed(0xFF));
        QCOMPARE(c.count(), kReplyBufferSize - 1);
        // The byte that would fill the buffer resets the count to 0 instead of completing a reply.
        c.feed(0xFF);
        QCOMPARE(c.count(), 0);
        const QByteArray reply = hex("06 00 04 80 00 00 01");
        bool done = false;
        // A proper reply fed afterwards still completes, so after the reset the collector hunts
        // for a start again.
        for (char b : reply)
            done = c.feed(static_cast<std::uint8_t>(b));
        QVERIFY(done);
        QCOMPARE(c.count(), 7);
    }

    void replyCrcAndAddressRemoval_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("crc");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("id, crc, no payload") << int(AddressMode::ById) << true << QByteArray();
        QTest::newRow("serial, crc, payload") << int(AddressMode::BySerial) << true << hex("11 22 33 44 55 66 77 88");
        QTest::newRow("none, no crc") << int(AddressMode::None) << false << hex("01 02");
        QTest::newRow("id, no crc") << int(AddressMode::ById) << false << hex("AB");
    }
    void replyCrcAndAddressRemoval()
    {
        QFETCH(int, mode);
        QFETCH(bool, crc);
        QFETCH(QByteArray, payload);
        const Addressing a { static_cast<AddressMode>(mode), 1, 0x23550001, crc };
        // buildReply makes replies in each address and CRC form for the collector to take in.
        const QByteArray reply = buildReply(a, 0x000F, payload);
        ReplyCollector c;
        for (char b : reply)
            c.feed(static_cast<std::uint8_t>(b));
        QVERIFY(c.isComplete());
        int count = c.count();
        // replyHasCrc reads the CRC flag from the received bytes, which must match the flag the
        // reply was built with.
        QCOMPARE(replyHasCrc(c.data(), count), crc);
        if (crc) {
            QVERIFY(replyCrcMatches(c.data(), count));
            // The two CRC bytes come off the count first; then removeAddressBytes takes out the
            // address, leaving the 7-byte header and the payload.
            count -= 2;
        }
        count = removeAddressBytes(c.data(), count, a.mode);
        // Serial row: 7 + 8 = 15 once the 4 serial bytes and the 2 CRC bytes are gone.
        QCOMPARE(count, 7 + payload.size());
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(c.data()) + 7, count - 7), payload);

        QByteArray bad = reply;
        // XOR with 5A changes the last CRC byte, so the check must fail; without CRC the last byte
        // is payload and nothing is checked.
        bad[bad.size() - 1] = static_cast<char>(bad[bad.size() - 1] ^ 0x5A);
        if (crc)
            QVERIFY(!replyCrcMatches(reinterpret_cast<const std::uint8_t *>(bad.constData()), static_cast<int>(bad.size())));
    }

    void unaddressedReplyToIdRequestLosesTwoBytes()
    {
        // The reply carries no id bytes, yet ById removal still takes two off: 7 becomes 5,
        // cutting into the header.
        std::uint8_t reply[16] = { 0x06, 0x00, 0x04, 0x80, 0x00, 0x00, 0x01 };
        QCOMPARE(removeAddressBytes(reply, 7, AddressMode::ById), 5);
    }

    void hexTextFormat()
    {
        // Upper-case digits, with each byte followed by one blank, the last one included.
        QCOMPARE(hexText(hex("05 00 0a ff")), QStringLiteral("05 00 0A FF "));
        QCOMPARE(hexText(QByteArray()), QString());
    }

    void keyBytesMasked_data()
    {
        QTest::addColumn<bool>("crc");
        QTest::addColumn<QString>("text");
        // Command 0x0011, payload 01 then a 2-byte key: the key shows as "**", and so does the
        // CRC of a frame that carries one.
        QTest::newRow("no CRC") << false << QStringLiteral("05 00 07 80 00 00 11 01 ** ** ");
        QTest::newRow("CRC") << true << QStringLiteral("05 00 09 80 01 00 11 01 ** ** ** ** ");
    }
    void keyBytesMasked()
    {
        QFETCH(bool, crc);
        Addressing addressing;
        addressing.crc = crc;
        // Payload 01 AB CD; the span {1, 2} starts at payload byte 1 and covers AB CD, counted
        // from requestPayloadOffset.
        const QByteArray frame = buildRequest(addressing, 0x0011, QByteArray::fromHex("01ABCD"));
        QTEST(maskedHexText(frame, requestPayloadOffset(addressing), KeySpans { KeySpan { 1, 2 } }), "text");
        // Without key bytes nothing is masked.
        QCOMPARE(maskedHexText(frame, requestPayloadOffset(addressing), KeySpans()), hexText(frame));
    }

    void hexPayload_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("payload");
        // Every character lands in a byte, in order, or the text is refused.
        QTest::newRow("blanks") << "01 02 03" << true << hex("01 02 03");
        QTest::newRow("run together") << "010203" << true << hex("01 02 03");
        QTest::newRow("groups of pairs") << "0102 03" << true << hex("01 02 03");
        QTest::newRow("group after a pair") << "01 0203" << true << hex("01 02 03");
        QTest::newRow("leading blank") << " 0102" << true << hex("01 02");
        QTest::newRow("tab and runs of blanks") << "01\t02  \t 03" << true << hex("01 02 03");
        QTest::newRow("trailing blanks") << "01 02 03 \t" << true << hex("01 02 03");
        QTest::newRow("lower case") << "ab cD" << true << hex("AB CD");
        // Empty and blank-only text give an empty payload, whereas parseHexCommand refuses empty
        // text.
        QTest::newRow("empty") << "" << true << QByteArray();
        QTest::newRow("only blanks") << "  " << true << QByteArray();
        // Digits must pair up within each blank-separated group: 123 and the lone 3 are both
        // refused.
        QTest::newRow("odd digit count") << "123" << false << QByteArray();
        QTest::newRow("single digit group") << "0102 3" << false << QByteArray();
        QTest::newRow("not hex after a blank") << " 010G" << false << QByteArray();
        QTest::newRow("not hex") << "01 0G" << false << QByteArray();
        QTest::newRow("sign") << "+1" << false << QByteArray();
        QTest::newRow("prefix") << "0x01" << false << QByteArray();
        QTest::newRow("other separator") << "01,02" << false << QByteArray();
        // Only blanks and tabs separate groups; a line break is refused like a comma.
        QTest::newRow("line break") << "01\n02" << false << QByteArray();
        // Full-width digits are refused even though Unicode counts them as digits.
        QTest::newRow("full-width digit") << QString::fromUtf8("\xEF\xBC\x91\xEF\xBC\x92") << false << QByteArray();
        // 1500 bytes, 3000 digits, is the most accepted; one byte more is refused.
        QTest::newRow("1500 bytes") << QString(3000, QLatin1Char('A')) << true << QByteArray(1500, char(0xAA));
        QTest::newRow("1501 bytes") << QString(3002, QLatin1Char('A')) << false << QByteArray();
    }
    void hexPayload()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QByteArray, payload);
        const auto parsed = parseHexPayload(text);
        QCOMPARE(parsed.has_value(), ok);
        if (ok)
            QCOMPARE(*parsed, payload);
    }

    void hexCommand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("command"); // -1: refused
        QTest::newRow("identity") << "0001" << 1;
        // One byte is accepted and read as command 0001.
        QTest::newRow("one byte") << "01" << 1;
        QTest::newRow("two groups") << "02 04" << 0x0204;
        QTest::newRow("lower case") << "11f1" << 0x11F1;
        QTest::newRow("blanks around") << " 0204 " << 0x0204;
        QTest::newRow("odd digit count") << "204" << -1;
        // Three bytes do not fit a two-byte command and are refused.
        QTest::newRow("three bytes") << "000102" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("not hex") << "00G1" << -1;
    }

    void hexCommand()
    {
        QFETCH(QString, text);
        QFETCH(int, command);
        const auto parsed = parseHexCommand(text);
        QCOMPARE(parsed.has_value() ? int(*parsed) : -1, command);
    }
};

// No widgets are created here, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestFrame)
#include "test_frame.moc"

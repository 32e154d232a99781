// Reader behaviour without a window: auto-send, interface, input/output and card-read payloads
// and replies, the running-light step, and the simulated reader's answers to these commands.
#include <QtTest>

#include "autosend.h"
#include "cardread.h"
#include "dido.h"
#include "frame.h"
#include "outputinterface.h"
#include "readerlogic.h"
#include "testbytes.h"

using namespace q3l;

namespace {
// Gives the decoders the array's own bytes as unsigned values, so the pointer is only usable while
// that QByteArray lives unchanged; each caller here keeps the reply in a named local for as long
// as it decodes.
const std::uint8_t *bytes(const QByteArray &data)
{
    return reinterpret_cast<const std::uint8_t *>(data.constData());
}

// A normalised reply: the 7 header bytes, then the payload.
QByteArray reply(std::uint16_t command, const QByteArray &payload)
{
    // The command follows the five fixed bytes high byte first, so a command such as 0x1002
    // becomes bytes 10 02 at offsets 5 and 6, and the payload starts at offset 7, the offset the
    // simulated-reader test later cuts with mid(7).
    QByteArray out = hex("06 00 00 80 00");
    out.append(static_cast<char>(command >> 8));
    out.append(static_cast<char>(command & 0xFF));
    return out + payload;
}
} // namespace

// Each slot with a _data twin runs once per row that the twin adds, reading that row's columns by
// name through QFETCH or QTEST; the slots without a twin check fixed values directly.
class TestReaderIo : public QObject
{
    Q_OBJECT
private slots:
    // Rows give a mode and the 8 bytes it must encode to: flags high byte first in bytes 0-1,
    // delay in bytes 2-3, heartbeat in bytes 4-5 and zeros in bytes 6-7, as the third row's FF FF
    // and 00 01 show.
    void autoSendPayloads_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("heartbeat");
        QTest::addColumn<QByteArray>("payload");
        const AutoSendMode q3 = autoSendPresetQ3();
        const AutoSendMode q1 = autoSendPresetQ1();
        QTest::newRow("Q3 preset") << int(q3.flags) << int(q3.delay) << int(q3.heartbeat) << hex("88 21 00 0A 00 32 00 00");
        QTest::newRow("Q1 preset") << int(q1.flags) << int(q1.delay) << int(q1.heartbeat) << hex("89 00 00 0A 00 32 00 00");
        // All sixteen flag bits set come out as BD 2D, so only the bits of 0xBD2D are sent; 65535
        // is the largest delay the two bytes hold.
        QTest::newRow("bits the setting lacks are sent as 0") << 0xFFFF << 65535 << 1 << hex("BD 2D FF FF 00 01 00 00");
    }
    void autoSendPayloads()
    {
        QFETCH(int, flags);
        QFETCH(int, delay);
        QFETCH(int, heartbeat);
        QFETCH(QByteArray, payload);
        // The int columns are narrowed back to the 16-bit fields in the order flags, delay,
        // heartbeat.
        const AutoSendMode mode { static_cast<std::uint16_t>(flags), static_cast<quint16>(delay), static_cast<quint16>(heartbeat) };
        QCOMPARE(encodeAutoSend(mode).toHex(' '), payload.toHex(' '));
    }

    // The decoding direction: a whole reply is built around each payload and the decoded flags and
    // delay are compared, with -1 in the flags column marking a reply the decoder must refuse.
    void autoSendReplies_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("flags"); // -1: refused
        QTest::addColumn<int>("delay");
        QTest::newRow("low byte: AES-128, EXIT, CLR, CRC") << hex("00 2D 00 0A 00 00 00 00") << 0x002D << 10;
        // The delay bytes are 01 00, so the decoded delay is 0x0100 = 256, which shows the delay
        // is read high byte first.
        QTest::newRow("high byte: EN, TIME, DI, ID, S/N, ASC") << hex("BD 00 01 00 00 00 00 00") << 0xBD00 << 256;
        // 0x42D2 is the exact complement of 0xBD2D and every one of its bits is dropped, so
        // decoding keeps the same set of bits that encoding sends.
        QTest::newRow("unlisted bits ignored") << hex("42 D2 00 00 00 00 00 00") << 0 << 0;
        QTest::newRow("no flags") << hex("00 00 FF FF 00 00 00 00") << 0 << 65535;
        // An empty payload and a 9-byte one are both refused, while every accepted row carries
        // exactly 8 bytes.
        QTest::newRow("bare acknowledge") << QByteArray() << -1 << 0;
        QTest::newRow("long reply") << hex("00 00 00 0A 00 00 00 00 00") << -1 << 0;
    }
    void autoSendReplies()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, flags);
        // The decoder receives the whole reply, header included, as pointer and length, and finds
        // the payload itself.
        const QByteArray r = reply(kCmdAutoSend, payload);
        const auto mode = decodeAutoSend(bytes(r), int(r.size()));
        QCOMPARE(mode.has_value(), flags >= 0);
        // Refused rows stop here, so their delay column of 0 is never compared.
        if (!mode)
            return;
        QCOMPARE(int(mode->flags), flags);
        // QTEST reads the "delay" column of the current row without a QFETCH.
        QTEST(int(mode->delay), "delay");
    }

    void interfacePayloads()
    {
        // The second and third encoded bytes, 0x42 = 66 and 0x80 = 128, equal the bit counts at
        // index 3 of the Wiegand list and index 4 of the RS-485 list checked in bitLengthLists.
        const OutputInterface setting { 1, 3, 4, true, true, 2 };
        QCOMPARE(encodeOutputInterface(setting).toHex(' '), hex("01 42 80 03 02 00 00 00").toHex(' '));
        // A default-constructed setting encodes to the same bytes the simulated reader answers for
        // command 0x0202 at power-up in simulatedReader_data.
        QCOMPARE(encodeOutputInterface(OutputInterface {}).toHex(' '), hex("02 1A 40 00 00 00 00 00").toHex(' '));
        const QByteArray r = reply(kCmdOutputInterface, encodeOutputInterface(setting));
        // Round trip: the encoded setting, wrapped in a reply, must decode back equal to the
        // original.
        QCOMPARE(*decodeOutputInterface(bytes(r), int(r.size())), setting);
        // A length of 7 covers only the header, so with no payload the decoder returns an empty
        // result.
        QVERIFY(!decodeOutputInterface(bytes(r), 7));
    }

    void bitLengthLists()
    {
        // Index and bit count both ways; the lists are not in numeric order.
        const QList<int> wiegand { 26, 34, 42, 66, 64, 32 };
        // Each position must map to its bit count and the count back to that same position, so
        // both directions use the same unsorted order.
        for (int i = 0; i < wiegand.size(); ++i) {
            QCOMPARE(int(wiegandBitsForIndex(i)), wiegand[i]);
            QCOMPARE(wiegandIndexForBits(std::uint8_t(wiegand[i])), i);
        }
        const QList<int> rs485 { 24, 32, 40, 64, 128 };
        for (int i = 0; i < rs485.size(); ++i) {
            QCOMPARE(int(rs485BitsForIndex(i)), rs485[i]);
            QCOMPARE(rs485IndexForBits(std::uint8_t(rs485[i])), i);
        }
        // Values the lists lack: "26 bits" and "64 bits".
        QCOMPARE(wiegandIndexForBits(0x1B), 0);
        // Zero, like 27 (0x1B) on the line above, falls back to index 0, the 26-bit entry; 48
        // (0x30) below falls back to index 3, the 64-bit entry.
        QCOMPARE(wiegandIndexForBits(0), 0);
        QCOMPARE(rs485IndexForBits(0x30), 3);
        // Out-of-range positions fall back the same way: -1 gives 26 bits, and 7, past the five
        // RS-485 entries, gives 64.
        QCOMPARE(int(wiegandBitsForIndex(-1)), 26);
        QCOMPARE(int(rs485BitsForIndex(7)), 64);
    }

    void ioConfigPayloads()
    {
        IoConfig config;
        config.inputNormallyClosed = 0x8005; // DI1, DI3, DI16
        config.inputLinks = 0x0002; // L2
        config.input1AllOutputs = true;
        // The expected bytes show the layout: input1AllOutputs sets the top bit of byte 1, the
        // normally-closed mask 0x8005 fills bytes 2-3 high byte first, and the link mask 0x0002
        // fills bytes 6-7; the remaining fields stay zero.
        QCOMPARE(encodeIoConfig(config).toHex(' '), hex("00 80 80 05 00 00 00 02").toHex(' '));

        // Byte 1 is 0xC1, with both top bits set, and both booleans decode true; the three 16-bit
        // words follow high byte first in their field order.
        const QByteArray r = reply(kCmdIoConfig, hex("01 C1 12 34 56 78 9A BC"));
        const auto decoded = decodeIoConfig(bytes(r), int(r.size()));
        QVERIFY(decoded);
        const IoConfig expected { 1, 1, true, true, 0x1234, 0x5678, 0x9ABC };
        QCOMPARE(*decoded, expected);
        // Encoding the decoded value must give the same eight bytes back, so no bit of this reply
        // is lost in either direction.
        QCOMPARE(encodeIoConfig(*decoded).toHex(' '), hex("01 C1 12 34 56 78 9A BC").toHex(' '));
    }

    void outputSetAndState()
    {
        // The output mask 0x8001 (DO16 and DO1) goes high byte first into bytes 2-3, with every
        // other byte zero.
        QCOMPARE(encodeOutputSet(0x8001).toHex(' '), hex("00 00 80 01 00 00 00 00").toHex(' '));
        // Inputs come from bytes 0-1 and outputs from bytes 2-3; the FF bytes after them must not
        // disturb either value.
        const QByteArray r = reply(kCmdIoState, hex("00 05 A0 01 FF FF FF FF"));
        const auto state = decodeIoState(bytes(r), int(r.size()));
        QVERIFY(state);
        QCOMPARE(int(state->inputs), 0x0005);
        QCOMPARE(int(state->outputs), 0xA001);
        // With only the 7 header bytes there is no state to decode.
        QVERIFY(!decodeIoState(bytes(r), 7));
    }

    // Rows step the running light once: the lit output, or the dark one when inverted, moves to
    // the next output number, wrapping to DO1 after the last output with 4 or 16 outputs; a result
    // equal to the input means nothing moved.
    void demoStep_data()
    {
        QTest::addColumn<int>("outputs");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<int>("ioCount");
        QTest::addColumn<int>("next");
        QTest::newRow("DO4 to DO1 with 4 outputs") << 0x0008 << false << 4 << 0x0001;
        QTest::newRow("DO4 to DO5 with 16 outputs") << 0x0008 << false << 16 << 0x0010;
        // 0x8100 has DO16 and DO9 lit, and only DO16 moves, to DO1, while DO9 stays.
        QTest::newRow("DO16 is looked at first and moves to DO1") << 0x8100 << false << 16 << 0x0101;
        QTest::newRow("DO15 to DO16") << 0x4000 << false << 16 << 0x8000;
        // With DO1 and DO2 lit, DO1 moves up onto DO2, so the two lights merge into one.
        QTest::newRow("two lit: the first moves onto the second") << 0x0003 << false << 16 << 0x0002;
        QTest::newRow("nothing lit") << 0x0000 << false << 4 << 0x0000;
        // A count of 2 does not wrap at DO2: the light goes on to DO3 (0x0004).
        QTest::newRow("2 outputs run on past DO2") << 0x0002 << false << 2 << 0x0004;
        // Inverted rows follow the one dark output: 0xFFF7 has only DO4 dark, and with 4 outputs
        // that dark spot moves to DO1, giving 0xFFFE.
        QTest::newRow("inverted: dark DO4 to DO1 with 4 outputs") << 0xFFF7 << true << 4 << 0xFFFE;
        QTest::newRow("inverted: dark DO4 to DO5 with 16 outputs") << 0xFFF7 << true << 16 << 0xFFEF;
        QTest::newRow("inverted: dark DO16 to DO1") << 0x7FFF << true << 16 << 0xFFFE;
        // With no dark output there is nothing to move, as with no lit output in the plain case.
        QTest::newRow("inverted: all lit") << 0xFFFF << true << 16 << 0xFFFF;
    }
    void demoStep()
    {
        QFETCH(int, outputs);
        QFETCH(bool, invert);
        QFETCH(int, ioCount);
        QFETCH(int, next);
        // The int columns are narrowed to 16 bits before the call, and the result is widened again
        // for the comparison.
        QCOMPARE(int(q3l::demoStep(quint16(outputs), invert, ioCount)), next);
    }

    // Rows give the delay text from the edit box and the milliseconds expected when the fallback
    // is 100.
    void pollDelay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ms");
        QTest::newRow("number") << "50" << 50;
        QTest::newRow("blanks around") << " 20 " << 20;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("largest") << "65535" << 65535;
        // Anything above 65535, a sign, a non-digit or an empty text returns the fallback rather
        // than a clipped or partial value.
        QTest::newRow("too large") << "65536" << 100;
        QTest::newRow("negative") << "-1" << 100;
        // The second character is the letter O, so the text is refused as a whole instead of read
        // as 1.
        QTest::newRow("letters") << "1O" << 100;
        QTest::newRow("empty") << "" << 100;
    }
    void pollDelay()
    {
        QFETCH(QString, text);
        QFETCH(int, ms);
        QCOMPARE(pollDelayMs(text, 100), ms);
    }

    // Payload layout as the rows show it: bytes 0-1 type, 2-3 flag, 4-5 inputs, 6-7 outputs, each
    // shown as four hex digits, and card or key data from byte 8 on.
    void cardReadPanels_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("status");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("io");
        QTest::addColumn<QString>("id"); // empty: no card data
        QTest::addColumn<bool>("key");
        // Five bytes are too few for the 8-byte status block, so every panel stays empty.
        QTest::newRow("no status") << hex("00 01 00 00 00") << false << ""
                                   << ""
                                   << ""
                                   << "" << false;
        QTest::newRow("status only") << hex("00 01 00 00 00 03 00 00") << true << "0001"
                                     << "0000"
                                     << "DI:0003 DO:0000"
                                     << "" << false;
        // A 2-byte tail after the status is too short to be card data, so only the status panels
        // are filled.
        QTest::newRow("status with a short tail") << hex("AB CD 12 34 80 01 02 40 11 22") << true << "ABCD"
                                                  << "1234"
                                                  << "DI:8001 DO:0240"
                                                  << "" << false;
        // The eight card bytes are shown in reverse order: 34 12 CD AB 00 00 00 00 reads as
        // 00000000ABCD1234.
        QTest::newRow("card, bytes shown last first") << hex("00 01 00 00 00 00 00 00 34 12 CD AB 00 00 00 00") << true << "0001"
                                                      << "0000"
                                                      << "DI:0000 DO:0000"
                                                      << "UID:00000000ABCD1234" << false;
        QTest::newRow("card, full UID") << hex("00 02 02 00 00 00 00 00 17 81 AF DE 47 49 71 76") << true << "0002"
                                        << "0200"
                                        << "DI:0000 DO:0000"
                                        << "UID:76714947DEAF8117" << false;
        // Type 1000 marks a key entry, whose bytes are shown as characters instead of reversed
        // hex.
        QTest::newRow("key, 8 characters") << hex("10 00 00 00 00 00 00 00 31 32 33 34 35 36 37 38") << true << "1000"
                                           << "0000"
                                           << "DI:0000 DO:0000"
                                           << "KEY:12345678" << true;
        // Type 1005 is still shown as a key, and sixteen data bytes give sixteen characters.
        QTest::newRow("key, 16 characters") << hex("10 05 00 00 00 00 00 00 31 32 33 34 35 36 37 38 39 30 2A 23 41 42 43 44") << true
                                            << "1005"
                                            << "0000"
                                            << "DI:0000 DO:0000"
                                            << "KEY:1234567890*#ABCD" << true;
        // 7 header bytes, 8 status bytes and a 15-byte tail make the 30 bytes; a tail shorter than
        // 16 yields only its first 8 characters.
        QTest::newRow("key, 8 characters read from a 30-byte reply")
            << hex("10 00 00 00 00 00 00 00 31 32 33 34 35 36 37 38 39 39 39 39 39 39 39") << true << "1000"
            << "0000"
            << "DI:0000 DO:0000"
            << "KEY:12345678" << true;
        // The text ends at the first zero byte even when later bytes are set.
        QTest::newRow("key ends at a zero byte") << hex("10 00 00 00 00 00 00 00 31 32 00 34 00 00 00 00") << true << "1000"
                                                 << "0000"
                                                 << "DI:0000 DO:0000"
                                                 << "KEY:12" << true;
        // Bytes outside the printable range are shown as their hex value in brackets, while the
        // zero still ends the text.
        QTest::newRow("key with a control byte") << hex("10 00 00 00 00 00 00 00 31 07 FF 00 00 00 00 00") << true << "1000"
                                                 << "0000"
                                                 << "DI:0000 DO:0000"
                                                 << "KEY:1[07][FF]" << true;
    }
    void cardReadPanels()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, id);
        const QByteArray r = reply(kCmdCardRead, payload);
        const CardReadView view = decodeCardRead(bytes(r), int(r.size()));
        QTEST(view.hasStatus, "status");
        QTEST(view.typeText, "type");
        QTEST(view.flagText, "flag");
        QTEST(view.ioText, "io");
        // hasData must be set exactly for the rows whose id column is filled.
        QCOMPARE(view.hasData, !id.isEmpty());
        QCOMPARE(view.idText, id);
        QTEST(view.isKey, "key");
        // No row may let a raw zero character into the shown text.
        QVERIFY(!view.idText.contains(QChar(0)));
    }

    // The flag and the output count choose the boxes to pulse: channel 1 (0x0100) pulses DO1 and
    // DO3, channel 2 (0x0200) pulses DO2 and DO4.
    void pulsedOutputs()
    {
        // Card-test boxes DO1-DO4 in bits 0-3.
        QCOMPARE(int(pulseOutputs(0x0100, 16)), 0x05);
        QCOMPARE(int(pulseOutputs(0x0100, 4)), 0x05);
        // With only 2 outputs channel 1 pulses DO1 and DO2 (0x03) instead of DO1 and DO3, while
        // channel 2 keeps 0x0A.
        QCOMPARE(int(pulseOutputs(0x0100, 2)), 0x03);
        QCOMPARE(int(pulseOutputs(0x0200, 2)), 0x0A);
        QCOMPARE(int(pulseOutputs(0x0200, 16)), 0x0A);
        // Both channel bits set, or neither, pulse nothing.
        QCOMPARE(int(pulseOutputs(0x0300, 16)), 0);
        QCOMPARE(int(pulseOutputs(0x0000, 16)), 0);
    }

    // Rows give scripted reads, a command and its request payload, and the payload expected in the
    // reply to the poll-th identical request.
    void simulatedReader_data()
    {
        QTest::addColumn<QStringList>("options"); // scripted reads: "card:..." or "key:..."
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("poll"); // answer to the n-th request of this command (1 = first)
        QTest::newRow("interface at power-up") << QStringList() << 0x0202 << QByteArray() << hex("02 1A 40 00 00 00 00 00") << 1;
        QTest::newRow("auto-send at power-up") << QStringList() << 0x0110 << QByteArray() << hex("00 00 00 0A 00 00 00 00") << 1;
        // An 8-byte I/O configuration is stored and echoed back unchanged.
        QTest::newRow("configuration stored") << QStringList() << 0x1002 << hex("00 80 80 05 00 00 00 02") << hex("00 80 80 05 00 00 00 02")
                                              << 1;
        // A 3-byte payload for the 8-byte auto-send setting gets a reply with no payload.
        QTest::newRow("a setting of another length") << QStringList() << 0x0110 << hex("00 80 80") << QByteArray() << 1;
        QTest::newRow("outputs set") << QStringList() << 0x1001 << hex("00 00 A0 05 00 00 00 00") << hex("00 00 A0 05 00 00 00 00") << 1;
        QTest::newRow("status poll") << QStringList() << 0x0101 << QByteArray() << hex("00 00 00 00 00 00 00 00") << 1;
        // at=2 holds the card back until the second status poll; flag=0200 lands in bytes 2-3 and
        // the UID bytes are sent last first, the order decodeCardRead reverses for display.
        QTest::newRow("card on its poll") << QStringList { "card:ABCD1234,flag=0200,at=2" } << 0x0101 << QByteArray()
                                          << hex("00 01 02 00 00 00 00 00 34 12 CD AB 00 00 00 00") << 2;
        // The card scripted for poll 2 is gone by poll 3, which returns a plain zero status again.
        QTest::newRow("card only once") << QStringList { "card:ABCD1234,at=2" } << 0x0101 << QByteArray() << hex("00 00 00 00 00 00 00 00")
                                        << 3;
        // Without at= the card comes on the first poll; type=0004 fills bytes 0-1 and the 16 hex
        // digits fill all eight data bytes.
        QTest::newRow("card type") << QStringList { "card:76714947DEAF8117,type=0004" } << 0x0101 << QByteArray()
                                   << hex("00 04 00 00 00 00 00 00 17 81 AF DE 47 49 71 76") << 1;
        // A key is sent with type 1000 and its characters as ASCII, padded with zeros to 8 bytes.
        QTest::newRow("short key") << QStringList { "key:12#" } << 0x0101 << QByteArray()
                                   << hex("10 00 00 00 00 00 00 00 31 32 23 00 00 00 00 00") << 1;
        // Nine characters no longer fit 8 bytes, so the key block grows to 16, padded with zeros.
        QTest::newRow("long key") << QStringList { "key:123456789,at=4" } << 0x0101 << QByteArray()
                                  << hex("10 00 00 00 00 00 00 00 31 32 33 34 35 36 37 38 39 00 00 00 00 00 00 00") << 4;
    }
    void simulatedReader()
    {
        QFETCH(QStringList, options);
        QFETCH(int, command);
        QFETCH(QByteArray, request);
        QFETCH(int, poll);
        sim::BusOptions bus;
        for (const QString &option : options) {
            sim::ScriptedRead read;
            QString error;
            // The value is the text after the first colon; the option's prefix picks the card or
            // the key parser.
            const QString value = option.mid(option.indexOf(QLatin1Char(':')) + 1);
            const bool ok = option.startsWith(QLatin1String("card:")) ? sim::parseScriptedCard(value, &read, &error)
                                                                      : sim::parseScriptedKey(value, &read, &error);
            // A parse failure fails the test with the parser's own error text.
            QVERIFY2(ok, qPrintable(error));
            bus.io.reads.push_back(read);
        }
        sim::ReaderBus readers(sim::ReaderIdentity {}, 1, bus);
        QByteArray answer;
        // The same request is sent poll times and only the last reply is kept, so at= counts and
        // one-shot reads go through the bus's own counting.
        for (int n = 1; n <= poll; ++n) {
            // The request goes through buildRequest and parseRequest with default addressing, so
            // the bus handles it as if read from the link.
            const auto result = readers.handle(parseRequest(buildRequest(Addressing {}, std::uint16_t(command), request)));
            QVERIFY(result && result->reply);
            // mid(7) drops the 7 header bytes, leaving the payload that is compared with the
            // answer column.
            answer = result->reply->mid(7);
        }
        QTEST(answer, "answer");
    }

    // Every row must be refused by the card or the key parser, as the card column selects.
    void simulatedOptionsRefused_data()
    {
        QTest::addColumn<bool>("card");
        QTest::addColumn<QString>("text");
        // 17 hex digits exceed the 16 that fill eight bytes.
        QTest::newRow("UID too long") << true << "11223344556677889";
        QTest::newRow("UID not hex") << true << "12G4";
        // Polls are counted from 1, so at=0 is refused.
        QTest::newRow("poll 0") << true << "1234,at=0";
        QTest::newRow("unknown option") << true << "1234,speed=3";
        // A type takes at most four hex digits.
        QTest::newRow("type too wide") << true << "1234,type=12345";
        // A key holds at most 16 characters.
        QTest::newRow("key too long") << false << "12345678901234567";
        QTest::newRow("key with a type") << false << "1234,type=1000";
        QTest::newRow("empty key") << false << "";
    }
    void simulatedOptionsRefused()
    {
        QFETCH(bool, card);
        QFETCH(QString, text);
        sim::ScriptedRead read;
        QString error;
        QVERIFY(!(card ? sim::parseScriptedCard(text, &read, &error) : sim::parseScriptedKey(text, &read, &error)));
        // Each refusal must also fill in the error text.
        QVERIFY(!error.isEmpty());
    }
};

QTEST_MAIN(TestReaderIo)
#include "test_readerio.moc"

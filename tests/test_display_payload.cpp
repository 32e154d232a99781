// Keypad, clock, display, titles, messages, display actions, short message and status texts:
// payload and reply tables, the reader-text rules they rely on, and the simulated reader's
// answers to these commands.
#include <QtTest>

#include "clockdisplay.h"
#include "displaytexts.h"
#include "frame.h"
#include "keypad.h"
#include "readerlogic.h"
#include "statustexts.h"
#include "testbytes.h"

using namespace q3l;

namespace {

QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

// A normalised reply (no address, no CRC) carrying this payload.
QByteArray reply(std::uint16_t command, const QByteArray &payload)
{
    // Five header bytes, then the command's high and low bytes, then the payload; byte 2 becomes 5
    // plus the payload size, so a 16-byte payload gives 0x15 and a 23-byte reply.
    QByteArray out = hex("06 00 00 80 00");
    out[2] = static_cast<char>(5 + payload.size());
    out.append(static_cast<char>(command >> 8));
    out.append(static_cast<char>(command & 0xFF));
    return out + payload;
}

const std::uint8_t *bytes(const QByteArray &data)
{
    return reinterpret_cast<const std::uint8_t *>(data.constData());
}

// Casts the array size to the int the decoders take.
int count(const QByteArray &data)
{
    return static_cast<int>(data.size());
}

// One request to a fresh simulated reader after the steps before it; the reply payload, or
// "silent" when the reader did not answer.
QByteArray simExchange(sim::ReaderBus &bus, std::uint16_t command, const QByteArray &payload)
{
    // The request goes through the real builder and parser with default addressing, so the
    // simulator sees the frame the window would send.
    const auto answer = bus.handle(parseRequest(buildRequest(Addressing {}, command, payload)));
    // No answer, or an answer without a reply frame, comes back as the word silent, which never
    // equals an expected payload.
    if (!answer || !answer->reply)
        return QByteArrayLiteral("silent");
    // Drops the 7 header bytes; an empty result is a reply with no payload.
    return answer->reply->mid(7);
}

// One request and the payload expected back; an empty reply expects a frame with nothing after the
// header.
struct SimStep {
    std::uint16_t command;
    QByteArray request;
    QByteArray reply;
};

} // namespace

// Lets QList<SimStep> serve as a QTest data column.
Q_DECLARE_METATYPE(QList<SimStep>)

class TestDisplayPayload : public QObject
{
    Q_OBJECT
private slots:
    void keypad()
    {
        // The window's defaults.
        QCOMPARE(encodeKeypad(KeypadSettings {}).toHex(' '), hex("00 00 00 05 05 00 00 0A 14 05 00 05 1E 00 00 00").toHex(' '));
        KeypadSettings s;
        s.backlightTime = 300;
        s.keyMode = 4;
        s.callMode = 1;
        s.tempMode = true;
        s.pinErrorAlarm = true;
        // backlightTime 300 travels as 01 2C in bytes 6 and 7, keyMode 4 in byte 1, and tempMode
        // and pinErrorAlarm in bytes 10 and 13; the next check decodes a 23-byte reply of this
        // payload back to an equal struct.
        QCOMPARE(encodeKeypad(s).toHex(' '), hex("00 04 00 05 05 01 01 2C 14 05 01 05 1E 01 00 00").toHex(' '));
        // What the reader stores comes back the same way.
        QCOMPARE(*decodeKeypad(bytes(reply(kCmdKeypad, encodeKeypad(s))), kKeypadReplyCount), s);

        // Only bit 0 of the two flag bytes counts; reserved bytes are ignored; FF FF is 65535.
        const QByteArray wide = reply(kCmdKeypad, hex("FF 07 09 63 0A 02 FF FF 63 00 FE 09 FF 03 AA BB"));
        // Here byte 10 is FE, bit 0 clear, and byte 13 is 03, bit 0 set, giving tempMode false and
        // pinErrorAlarm true; keyNumber 255 comes from byte 0.
        const auto got = decodeKeypad(bytes(wide), count(wide));
        QVERIFY(got);
        QCOMPARE(got->backlightTime, quint16(65535));
        QCOMPARE(got->keyNumber, quint8(255));
        QCOMPARE(got->keyMode, 7); // passed on; the page leaves its list as it was
        QVERIFY(!got->tempMode);
        QVERIFY(got->pinErrorAlarm);
        // 15 bytes are shorter than the 23-byte reply, so the decoder refuses.
        QVERIFY(!decodeKeypad(bytes(wide), 15));
    }

    void clock()
    {
        const ClockStamp stamp = clockStampFrom(QDateTime(QDate(2026, 12, 7), QTime(4, 28, 19, 500)));
        // 2026 is 07 EA, December 0C, 28 minutes 1C and 19 seconds 13; the 500 ms are dropped and
        // the last byte goes out as 00.
        QCOMPARE(encodeClock(stamp).toHex(' '), hex("07 EA 0C 07 04 1C 13 00").toHex(' '));
        QCOMPARE(formatClockStamp(stamp), QStringLiteral("2026/12/07 04:28:19"));

        const QByteArray answer = reply(kCmdClock, hex("07 EA 0C 07 04 1C 13 01"));
        const auto clock = decodeClock(bytes(answer), count(answer));
        QVERIFY(clock);
        // The reply's last byte is shown in brackets after the time.
        QCOMPARE(formatDeviceClock(*clock), QStringLiteral("2026/12/07 04:28:19 (1)"));
        // Seven bytes hold only the header of the 15-byte reply.
        QVERIFY(!decodeClock(bytes(answer), 7));
    }

    void displaySettings()
    {
        // Ten setting bytes, then six reserved zero bytes.
        QCOMPARE(encodeDisplaySettings(DisplaySettings {}).toHex(' '), (hex("00 01 00 00 00 03 1E 00 14 05") + zeros(6)).toHex(' '));

        // A reply with bits 3 and 4 set: the boxes take their own bits, and a "Set" after it
        // sends the unused bits as 0.
        const QByteArray answer = reply(kCmdDisplaySettings, hex("02 02 01 01 03 FF 05 04 63 00 11 22 33 44 55 66"));
        const auto got = decodeDisplaySettings(bytes(answer), count(answer));
        QVERIFY(got);
        QCOMPARE(got->language, 2);
        QCOMPARE(got->uidType, 4);
        QCOMPARE(got->showDelay, quint8(5));
        // FF in byte 5 goes back out as E7, that is FF with 0x18 cleared, and the reserved bytes
        // 11 to 66 are sent as zeros.
        QCOMPARE(encodeDisplaySettings(*got).toHex(' '), (hex("02 02 01 01 03 E7 05 04 63 00") + zeros(6)).toHex(' '));
        QVERIFY(!decodeDisplaySettings(bytes(answer), 15));
    }

    void textCommands_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray morning = QByteArrayLiteral("Good morning.");
        // Beep and green LED give 00 03 and 30 gives 00 1E; 13 text bytes and 115 zeros fill the
        // 128-byte field.
        QTest::newRow("show message") << encodeShowMessage(MessageBeep | MessageLedGreen, 30, morning)
                                      << hex("00 03 00 03 00 1E 00 00") + morning + zeros(115);
        // kShowAlways goes out as FF FF; an empty text still fills all 128 bytes with zeros.
        QTest::newRow("show always, red only") << encodeShowMessage(MessageLedRed, kShowAlways, QByteArray())
                                               << hex("00 03 00 04 FF FF 00 00") + zeros(128);
        // Turning the message off sends the 8-byte header alone.
        QTest::newRow("off message") << encodeOffMessage() << hex("00 03 00 00 00 00 00 00");
        // SlotTitle2 goes out as 00 01 and SlotTitle1 as 00 00; a read carries no text field.
        QTest::newRow("read title #2") << encodeTitleRead(SlotTitle2) << hex("00 01 00 00 00 00 00 00");
        QTest::newRow("write title #1") << encodeTitleWrite(SlotTitle1, QByteArrayLiteral("    WELCOME"))
                                        << hex("00 00 00 00 00 00 00 00") + QByteArrayLiteral("    WELCOME") + zeros(117);
    }
    void textCommands()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, expected);
        QCOMPARE(payload.toHex(' '), expected.toHex(' '));
    }

    void titleReply_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<bool>("unicode");
        QTest::addColumn<QString>("title");
        // UTF-16 is read big-endian up to the first zero unit. In the full-field row below, 0x41
        // 0x41 make one unit, U+4141, so 128 bytes give 64 characters.
        QTest::newRow("UTF-16 up to the zero unit") << hex("00 41 00 42 00 00 00 43") + zeros(120) << true << "AB";
        QTest::newRow("code page up to the zero byte") << QByteArrayLiteral("    WELCOME") + zeros(117) << false << "    WELCOME";
        QTest::newRow("GB2312 bytes") << hex("20 20 20 20 BB B6 D3 AD B9 E2 C1 D9") + zeros(116) << false << "    欢迎光临";
        // A full field without a zero ends at the field's end, not in what follows it.
        QTest::newRow("UTF-16, no zero in the field") << QByteArray(128, 'A') << true << QString(64, QChar(0x4141));
        QTest::newRow("code page, no zero in the field") << QByteArray(128, 'A') << false << QString(128, QLatin1Char('A'));
    }
    void titleReply()
    {
        QFETCH(QByteArray, field);
        QFETCH(bool, unicode);
        QFETCH(QString, title);
        // Bytes after the reply's end must not be read: the buffer goes on with non-zero bytes.
        QByteArray answer = reply(kCmdDisplayText, hex("00 00 00 00 00 00 00 00") + field);
        // 64 'Z' bytes beyond the reply would show up in the title if the decoder read past its
        // count.
        const QByteArray buffer = answer + QByteArray(64, 'Z');
        const ReaderTextForm form { unicode, ReaderCodePage::Gb2312 };
        QCOMPARE(decodeTitleReply(bytes(buffer), count(answer), form), std::optional<QString>(title));
        // 15 bytes are the 7-byte header and the 8-byte head, with no field.
        QVERIFY(!decodeTitleReply(bytes(buffer), 15, form));
    }

    void displayActions_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("expected");
        // The UID in text order, shared by three rows.
        const QByteArray uid = *parseCardUid(QStringLiteral("76714947DEAF8117"));
        // The action code sits in byte 1, (8, holder) giving 0x17, and the holder number fills the
        // last four header bytes, followed by 8 UID bytes.
        QTest::newRow("Holder, Invalid PIN, holder 1")
            << encodeDisplayAction(displayActionCode(8, false), 1, zeros(8)) << hex("00 17 00 05 00 00 00 01") + zeros(8);
        QTest::newRow("Holder, Black List") << encodeDisplayAction(displayActionCode(12, false), 0x10, zeros(8))
                                            << hex("00 00 00 05 00 00 00 10") + zeros(8);
        // reversedUid turns 76 71 49 47 DE AF 81 17 into 17 81 AF DE 47 49 71 76.
        QTest::newRow("UID, reversed pieces") << encodeDisplayAction(displayActionCode(0, false), 1, reversedUid(uid))
                                              << hex("00 01 00 05 00 00 00 01 17 81 AF DE 47 49 71 76");
        // Name actions keep the UID in text order and add a 64-byte name field: 4 name bytes and
        // 60 zeros; 0xFFFFFFFF fills the holder bytes.
        QTest::newRow("Name, Black List, pieces in text order") << encodeDisplayNameAction(displayActionCode(12, true), 0xFFFFFFFF, uid,
            QByteArrayLiteral("Test")) << hex("00 1A 00 05 FF FF FF FF 76 71 49 47 DE AF 81 17") + QByteArrayLiteral("Test") + zeros(60);
        // An empty name and a zero UID leave 72 zeros after the header, 8 UID bytes and the
        // 64-byte name.
        QTest::newRow("Name, Punch Card") << encodeDisplayNameAction(displayActionCode(9, true), 1, zeros(8), QByteArray())
                                          << hex("00 0B 00 05 00 00 00 01") + zeros(72);
    }
    void displayActions()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, expected);
        QCOMPARE(payload.toHex(' '), expected.toHex(' '));
    }

    void cardUid_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("pieces"); // empty: refused
        QTest::newRow("full") << "76714947deaf8117" << hex("76 71 49 47 DE AF 81 17");
        // Texts shorter than 16 digits are padded with zero bytes to eight.
        QTest::newRow("short text ends in zeros") << "1234" << hex("12 34 00 00 00 00 00 00");
        // An odd digit count fills the low half of its last byte with 0, so ABC gives AB C0.
        QTest::newRow("odd length: its last piece is filled too") << "ABC" << hex("AB C0 00 00 00 00 00 00");
        // An empty text is accepted as eight zero bytes, unlike the three refusals below.
        QTest::newRow("empty") << "" << zeros(8);
        QTest::newRow("piece that is not hexadecimal") << "7671G947DEAF8117" << QByteArray();
        QTest::newRow("blank inside") << "7671 4947" << QByteArray();
        QTest::newRow("longer than 16 digits") << "76714947DEAF811700" << QByteArray();
    }
    void cardUid()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, pieces);
        const auto got = parseCardUid(text);
        // An empty expected array marks a refusal, so has_value must match it.
        QCOMPARE(got.has_value(), !pieces.isEmpty());
        if (got)
            QCOMPARE(got->toHex(' '), pieces.toHex(' '));
    }

    void shortMessage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unicode");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QByteArray>("field"); // empty: refused
        const int big5 = int(ReaderCodePage::Big5);
        const int gb = int(ReaderCodePage::Gb2312);
        // Single-byte text is padded to the 16-byte field: 13 bytes plus 3 zeros.
        QTest::newRow("defaults") << "Good morning." << false << big5 << QByteArrayLiteral("Good morning.") + zeros(3);
        // UTF-16 takes 2 bytes a unit, so the field holds the first 8 units and the rest is cut.
        QTest::newRow("UNICODE: the first 8 characters")
            << "Good morning." << true << big5 << hex("00 47 00 6F 00 6F 00 64 00 20 00 6D 00 6F 00 72");
        // 1 + 8 double-byte characters need 17 bytes: the eighth is left out whole.
        QTest::newRow("cut between double-byte characters")
            << "A欢迎光临欢迎光临" << false << gb << hex("41 BB B6 D3 AD B9 E2 C1 D9 BB B6 D3 AD B9 E2 00");
        // Seven units take 14 bytes; the emoji needs a two-unit pair that would overflow, so it is
        // dropped whole and two zero bytes pad the field.
        QTest::newRow("cut before a surrogate pair")
            << QStringLiteral("1234567\U0001F600") << true << big5 << hex("00 31 00 32 00 33 00 34 00 35 00 36 00 37 00 00");
        // One unencodable character refuses the whole text instead of cutting it.
        QTest::newRow("a character the code page lacks") << "Good 안녕" << false << big5 << QByteArray();
    }
    void shortMessage()
    {
        QFETCH(QString, text);
        QFETCH(bool, unicode);
        QFETCH(int, codePage);
        QFETCH(QByteArray, field);
        const EncodedText encoded = shortMessageText(text, ReaderTextForm { unicode, ReaderCodePage(codePage) });
        QCOMPARE(encoded.ok(), !field.isEmpty());
        if (!encoded.ok())
            return;
        QCOMPARE(encoded.bytes.toHex(' '), field.toHex(' '));
        // 65535 goes out as FF FF and 16 as 00 10 ahead of the field; the flags give 00 03.
        QCOMPARE(encodeShortMessage(MessageBeep | MessageLedGreen, 65535, 16, 0, encoded.bytes).toHex(' '),
            (hex("00 03 FF FF 00 10 00 00") + field).toHex(' '));
    }

    void readerTextFields_data()
    {
        // The refusals every display text shares: a character the code page lacks, a text
        // longer than its field (never cut).
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unicode");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<int>("fieldBytes");
        QTest::addColumn<int>("fault");
        const int big5 = int(ReaderCodePage::Big5);
        const int gb = int(ReaderCodePage::Gb2312);
        // 16 single-byte characters fill the slot exactly.
        QTest::newRow("status slot, 16 bytes fit") << "Invalid timezone" << false << big5 << 16 << int(TextFault::None);
        // 9 units need 18 bytes, more than 16; these fields refuse instead of cutting as the short
        // message does.
        QTest::newRow("status slot, UNICODE 9 units") << "Entry aut" << true << big5 << 16 << int(TextFault::TooLong);
        // Nine double-byte characters need 18 bytes.
        QTest::newRow("status slot, 9 double-byte characters") << "无效密码锁定无效密" << false << gb << 16 << int(TextFault::TooLong);
        QTest::newRow("title, 64 units fit") << QString(64, QLatin1Char('x')) << true << big5 << 128 << int(TextFault::None);
        QTest::newRow("title, 65 units") << QString(65, QLatin1Char('x')) << true << big5 << 128 << int(TextFault::TooLong);
        QTest::newRow("name, 65 bytes") << QString(65, QLatin1Char('n')) << false << big5 << 64 << int(TextFault::TooLong);
        QTest::newRow("traditional character in GB2312") << "進入" << false << gb << 16 << int(TextFault::NotEncodable);
        QTest::newRow("Hangul in BIG5") << "안" << false << big5 << 16 << int(TextFault::NotEncodable);
        // The same character passes as UTF-16, whichever code page is set.
        QTest::newRow("Hangul as UTF-16") << "안" << true << gb << 16 << int(TextFault::None);
    }
    void readerTextFields()
    {
        QFETCH(QString, text);
        QFETCH(bool, unicode);
        QFETCH(int, codePage);
        QFETCH(int, fieldBytes);
        QFETCH(int, fault);
        const EncodedText encoded = encodeReaderText(text, ReaderTextForm { unicode, ReaderCodePage(codePage) }, fieldBytes);
        QCOMPARE(int(encoded.fault), fault);
        // A refused text carries no bytes; an accepted one is padded to the field size.
        QCOMPARE(encoded.bytes.size(), encoded.ok() ? fieldBytes : 0);
    }

    void statusTable()
    {
        const ReaderTextForm big5 { false, ReaderCodePage::Big5 };
        QList<QByteArray> slotBytes;
        // Each English built-in text becomes one 16-byte Big5 slot; false leaves the text
        // untrimmed.
        for (const QString &text : builtInStatusTexts(StatusTextSet::English))
            slotBytes << encodeReaderText(trimmedForUnicode(text, false), big5, kStatusSlotBytes).bytes;
        const QByteArray table = encodeStatusTable(slotBytes);
        QCOMPARE(table.size(), kStatusTableBytes);
        // The first slot holds five text bytes and 11 zeros.
        QCOMPARE(table.left(16).toHex(' '), (hex("45 6E 74 72 79") + zeros(11)).toHex(' '));
        // Slot 15 fills all 16 bytes with no zero, so the next slot must start right after it.
        QCOMPARE(table.mid(15 * 16, 16), QByteArrayLiteral("Invalid timezone"));
        QCOMPARE(table.mid(16 * 16, 16), QByteArrayLiteral("Re-Entry") + zeros(8));

        // UTF-16 status texts and titles lose blanks at both ends; messages keep them.
        const ReaderTextForm utf16 { true, ReaderCodePage::Big5 };
        // The leading and trailing blanks are gone before encoding, leaving 4 units and 8 zeros.
        QCOMPARE(encodeReaderText(trimmedForUnicode(QStringLiteral("  Exit "), true), utf16, 16).bytes.toHex(' '),
            (hex("00 45 00 78 00 69 00 74") + zeros(8)).toHex(' '));
        // The UTF-16 form trims tabs, blanks and CR LF at both ends; the single-byte form keeps
        // leading blanks.
        QCOMPARE(trimmedForUnicode(QStringLiteral("\t    WELCOME \r\n"), true), QStringLiteral("WELCOME"));
        QCOMPARE(trimmedForUnicode(QStringLiteral("    WELCOME"), false), QStringLiteral("    WELCOME"));

        // Reading back: a slot of 16 non-zero bytes is a 16-character text, and slotBytes never
        // run into each other.
        const QByteArray answer = reply(kCmdStatusTexts, table);
        // The decoder splits the table into 16-byte slots, which is why slot 15 without a zero
        // still reads back alone.
        const auto texts = decodeStatusTable(bytes(answer), count(answer), big5);
        QVERIFY(texts);
        QCOMPARE(*texts, builtInStatusTexts(StatusTextSet::English));
        // 23 bytes hold the header and one slot, not the whole table.
        QVERIFY(!decodeStatusTable(bytes(answer), 23, big5));
    }

    void chineseSetsGoOutAsTheirCodePageBytes_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Traditional, BIG5")
            << int(StatusTextSet::TraditionalChinese) << int(ReaderCodePage::Big5)
            << "B669A44A A57EA558 A457AF5A A455AF5A BDD0B0B2B67DA96C BDD0B0B2B5B2A7F4 A55BAF5AB67DA96C A55BAF5AB5B2A7F4 "
               "B669A44AC5E7C3D2 A57EA558C5E7C3D2 A477A8EAA564 A8B5C5DEA7B9A6A8 A564A4F9B0B1A5CE B54CAEC4A564A4F9 "
               "B54CAEC4AAF9B0CF B54CAEC4AEC9B0CF ADABBDC6B669A44A ADABBDC6A57EA558 B54CAEC4B14BBD58 B54CAEC4B14BBD58C2EAA977 "
               "A5A2AEC4A4E9B4C1 A564A4F9A5A2AEC4 BFF9BB7EACF6BFFD C4B5A769ACF6BFFD";
        QTest::newRow("Simplified, GB2312")
            << int(StatusTextSet::SimplifiedChinese) << int(ReaderCodePage::Gb2312)
            << "BDF8C8EB CDE2B3F6 C9CFB0E0 CFC2B0E0 C7EBBCD9BFAACABC C7EBBCD9BDE1CAF8 BCD3B0E0BFAACABC BCD3B0E0BDE1CAF8 "
               "BDF8C8EBD1E9D6A4 CDE2B3F6D1E9D6A4 D2D1CBA2BFA8 D1B2C2DFCDEAB3C9 BFA8C6ACCDA3D3C3 CEDED0A7BFA8C6AC "
               "CEDED0A7C3C5C7F8 CEDED0A7CAB1C7F8 D6D8B8B4BDF8C8EB D6D8B8B4CDE2B3F6 CEDED0A7C3DCC2EB CEDED0A7C3DCC2EBCBF8B6A8 "
               "CAA7D0A7C8D5C6DA BFA8C6ACCAA7D0A7 B4EDCEF3BCCDC2BC BEAFB8E6BCCDC2BC";
    }
    void chineseSetsGoOutAsTheirCodePageBytes()
    {
        QFETCH(int, set);
        QFETCH(int, codePage);
        QFETCH(QString, expected);
        const ReaderTextForm form { false, ReaderCodePage(codePage) };
        const QStringList texts = builtInStatusTexts(StatusTextSet(set));
        // One hex string per slot, in the order of the built-in texts.
        const QStringList slotsHex = expected.split(QLatin1Char(' '));
        QCOMPARE(texts.size(), kStatusSlotCount);
        QCOMPARE(slotsHex.size(), kStatusSlotCount);
        QList<QByteArray> slotBytes;
        for (int n = 0; n < kStatusSlotCount; ++n) {
            const EncodedText encoded = encodeReaderText(texts.at(n), form, kStatusSlotBytes);
            QVERIFY2(encoded.ok(), qPrintable(texts.at(n)));
            const QByteArray want = QByteArray::fromHex(slotsHex.at(n).toLatin1());
            // Each expected string is padded to the 16-byte slot, so a 4-byte text must be
            // followed by 12 zeros.
            QCOMPARE(encoded.bytes.toHex(' '), (want + zeros(16 - int(want.size()))).toHex(' '));
            slotBytes << encoded.bytes;
        }
        // And they read back as the same texts.
        const QByteArray answer = reply(kCmdStatusTexts, encodeStatusTable(slotBytes));
        // Round trip: the table built from these slots decodes to the same list.
        QCOMPARE(*decodeStatusTable(bytes(answer), count(answer), form), texts);
    }

    void simulatedReader_data()
    {
        QTest::addColumn<QList<SimStep>>("steps");
        // Written in step two, returned by the gets after it; the 2-byte write later gets an empty
        // reply and leaves it in place.
        const QByteArray keypad = hex("05 01 00 05 05 01 01 2C 14 05 00 05 1E 01 00 00");
        QTest::newRow("keypad: power-up, set, get, odd length")
            << QList<SimStep> { { 0x0301, {}, hex("00 00 00 05 05 00 00 0A 14 05 00 05 1E 00 00 00") }, { 0x0301, keypad, keypad },
                   { 0x0301, {}, keypad }, { 0x0301, hex("01 02"), {} }, { 0x0301, {}, keypad } };
        // The set echoes these bytes; an 8-byte write gets an empty reply.
        const QByteArray display = hex("02 02 00 01 03 E3 0A 01 50 00 00 00 00 00 00 00");
        QTest::newRow("display: power-up, set, get")
            << QList<SimStep> { { 0x0502, {}, hex("00 01 00 00 00 03 1E 00 14 05 00 00 00 00 00 00") }, { 0x0502, display, display },
                   { 0x0502, {}, display }, { 0x0502, zeros(8), {} } };
        const QByteArray title = QByteArrayLiteral("HELLO") + zeros(123);
        // Title slot 00 00 reads its power-up text; slot 00 01 is written and read back; a
        // message, 00 03, echoes only its header; slot 00 02 and a 2-byte request get empty
        // replies.
        QTest::newRow("titles: read, write, read; message header only")
            << QList<SimStep> { { 0x0503, hex("00 00 00 00 00 00 00 00"), hex("00 00 00 00 00 00 00 00") + "    WELCOME" + zeros(117) },
                   { 0x0503, hex("00 01 00 00 00 00 00 00") + title, hex("00 01 00 00 00 00 00 00") + title },
                   { 0x0503, hex("00 01 00 00 00 00 00 00"), hex("00 01 00 00 00 00 00 00") + title },
                   { 0x0503, hex("00 03 00 03 00 1E 00 00") + title, hex("00 03 00 03 00 1E 00 00") },
                   { 0x0503, hex("00 03 00 00 00 00 00 00"), hex("00 03 00 00 00 00 00 00") },
                   { 0x0503, hex("00 02 00 00 00 00 00 00"), {} }, { 0x0503, hex("00 00"), {} } };
        // 384 bytes is the full status table, 16-byte slots end to end.
        const QByteArray table = QByteArray(384, 'x');
        // The first get returns the built-in table, checked only over its start; 0x0513 with 24
        // bytes and 0x0201 with 16 or 80 bytes get empty replies.
        QTest::newRow("status texts, short message and display actions")
            << QList<SimStep> { { 0x0592, {}, QByteArray("Entry") + zeros(11) + "Exit" + zeros(12) + "On duty" }, { 0x0592, table, table },
                   { 0x0592, {}, table }, { 0x0513, zeros(24), {} }, { 0x0201, zeros(16), {} }, { 0x0201, zeros(80), {} } };
        // 07 EA 02 1E asks for 30 February 2026; it and the two-byte request get empty replies.
        QTest::newRow("clock: a date that does not exist changes nothing")
            << QList<SimStep> { { 0x0501, hex("07 EA 02 1E 04 1C 13 00"), {} }, { 0x0501, hex("07 EA"), {} } };
    }
    void simulatedReader()
    {
        QFETCH(QList<SimStep>, steps);
        // A one-reader bus with the default identity; each row starts fresh, so steps build on
        // each other only within their row.
        sim::ReaderBus bus(sim::ReaderIdentity {}, 1);
        for (const SimStep &step : steps) {
            // The prefix case matches only the first status get, whose expected bytes cover the
            // table's start; the full-table gets compare whole.
            const QByteArray got = simExchange(bus, step.command, step.request);
            // A short expected reply (the status table's start) is compared as a prefix.
            if (step.command == 0x0592 && step.request.isEmpty() && step.reply.size() < 384)
                QCOMPARE(got.left(step.reply.size()).toHex(' '), step.reply.toHex(' '));
            else
                QCOMPARE(got.toHex(' '), step.reply.toHex(' '));
        }
    }

    void simulatedClockRunsOnFromItsSetting()
    {
        sim::ReaderBus bus(sim::ReaderIdentity {}, 1);
        // The set's reply ends in the weekday the simulator works out, not the 00 that was sent.
        const QByteArray set = simExchange(bus, 0x0501, hex("07 EA 0C 07 04 1C 13 00"));
        // Monday is weekday 1 (0 = Sunday).
        QCOMPARE(set.toHex(' '), hex("07 EA 0C 07 04 1C 13 01").toHex(' '));
        const QByteArray got = simExchange(bus, 0x0501, QByteArray());
        QCOMPARE(got.size(), 8);
        QCOMPARE(got.left(6).toHex(' '), hex("07 EA 0C 07 04 1C").toHex(' '));
        // Seconds must lie between 19 (0x13) and 24, allowing up to 5 seconds between the two
        // requests.
        QVERIFY2(quint8(got.at(6)) >= 0x13 && quint8(got.at(6)) <= 0x13 + 5, qPrintable(got.toHex(' ')));
        // Across midnight on Saturday: the date and the weekday move on.
        sim::DisplayState state;
        state.clockSetTo = QDateTime(QDate(2026, 12, 12), QTime(23, 59, 59));
        // Backdating clockSetAt by two seconds replaces waiting.
        state.clockSetAt = std::chrono::steady_clock::now() - std::chrono::seconds(2);
        // readerClock adds the time since clockSetAt to clockSetTo: 23:59:59 plus 2 s gives
        // 00:00:01 on 13 December.
        QCOMPARE(sim::readerClock(state), QDateTime(QDate(2026, 12, 13), QTime(0, 0, 1)));
    }
};

QTEST_MAIN(TestDisplayPayload)
#include "test_display_payload.moc"

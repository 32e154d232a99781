/*
 * Builds the byte payloads of the reader's display text, display action and short message
 * commands, and reads a title back from a reply. Every text, UID and name goes in through
 * fixedField, which cuts a longer field and pads a shorter one with zeros, so each payload has a
 * fixed length whatever was typed. Title writes, title reads and messages share the 8-byte header
 * of textHeader; a read or a switch-off sends that header alone.
 */
#include "displaytexts.h"

#include <algorithm>
#include <array>

#include "bytes.h"
#include "fields.h"

namespace q3l {

namespace {

// Header layout: slot (u16), a zero byte, the signal bits, the show time (u16) and a zero u16, so
// 2 + 1 + 1 + 2 + 2 = 8 bytes. Room for the text field is reserved because most callers append
// one.
QByteArray textHeader(quint16 slot, std::uint8_t signalBits, quint16 showTime)
{
    QByteArray out;
    out.reserve(kTextHeaderBytes + kTextFieldBytes);
    appendU16(out, slot);
    out.append('\0');
    // Only the beep and the two LED bits survive the mask; for example 0x0F goes out as 0x07.
    out.append(static_cast<char>(signalBits & (MessageBeep | MessageLedGreen | MessageLedRed)));
    appendU16(out, showTime);
    appendU16(out, 0);
    return out;
}

// Example: a 3-byte field at size 8 becomes those 3 bytes and five zeros, and a 130-byte field at
// size 128 loses its last two bytes.
QByteArray fixedField(const QByteArray &field, int size)
{
    QByteArray out = field.left(size);
    out.append(size - static_cast<int>(out.size()), '\0');
    return out;
}

} // namespace

QString trimmedForUnicode(const QString &text, bool unicode)
{
    return unicode ? trimControlAndBlank(text) : text;
}

QByteArray encodeTitleWrite(TextSlot slot, const QByteArray &field)
{
    return textHeader(slot, 0, 0) + fixedField(field, kTextFieldBytes);
}

QByteArray encodeTitleRead(TextSlot slot)
{
    return textHeader(slot, 0, 0);
}

QByteArray encodeShowMessage(std::uint8_t signalBits, quint16 showTime, const QByteArray &field)
{
    return textHeader(SlotMessage, signalBits, showTime) + fixedField(field, kTextFieldBytes);
}

QByteArray encodeOffMessage()
{
    return textHeader(SlotMessage, 0, 0);
}

std::optional<QString> decodeTitleReply(const std::uint8_t *reply, int count, ReaderTextForm form)
{
    // A title reply carries 7 bytes before the echoed header, so the text field starts at offset 7
    // + 8 = 15 and runs for 128 bytes, ending at 143.
    if (count != kTitleReplyCount)
        return std::nullopt;
    return decodeReaderText(reply + 7 + kTextHeaderBytes, kTextFieldBytes, form);
}

quint16 displayActionCode(int index, bool nameRequest)
{
    // Entries 9 to 12 are only sent with a name request. Example: index 3 gives 0x12 either way,
    // while index 10 gives 9 with a name and 0 without one.
    static constexpr std::array<quint16, kDisplayActionCount> codes { 1, 2, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x0B, 9, 0x0A, 0x1A };
    if (index < 0 || index >= kDisplayActionCount)
        return 0;
    if (!nameRequest && index >= 9)
        return 0;
    return codes[static_cast<std::size_t>(index)];
}

std::optional<QByteArray> parseCardUid(const QString &text)
{
    // The length is checked before padding, so the count of added '0' characters never goes below
    // zero.
    const QString digits = text.trimmed();
    if (digits.size() > 2 * kCardUidBytes)
        return std::nullopt;
    // Padding goes on the right: "12AB" is read as "12AB000000000000", which gives 0x12, 0xAB and
    // six zero bytes.
    const auto bytes = parseHexBytes(digits + QString(2 * kCardUidBytes - digits.size(), QLatin1Char('0')), kCardUidBytes);
    if (!bytes)
        return std::nullopt;
    return *bytes;
}

QByteArray reversedUid(const QByteArray &uid)
{
    QByteArray out = uid;
    std::reverse(out.begin(), out.end());
    return out;
}

// Layout: code (u16), the constant 0x0005, holder (u32) and the 8-byte UID, 16 bytes in all. 80
// bytes are reserved so the name variant can append its 64-byte field without growing the buffer.
QByteArray encodeDisplayAction(quint16 code, quint32 holder, const QByteArray &uid)
{
    QByteArray out;
    out.reserve(16 + kNameFieldBytes);
    appendU16(out, code);
    appendU16(out, 0x0005);
    appendU32(out, holder);
    out += fixedField(uid, kCardUidBytes);
    return out;
}

QByteArray encodeDisplayNameAction(quint16 code, quint32 holder, const QByteArray &uid, const QByteArray &nameField)
{
    return encodeDisplayAction(code, holder, uid) + fixedField(nameField, kNameFieldBytes);
}

EncodedText shortMessageText(const QString &text, ReaderTextForm form)
{
    return encodeReaderTextPrefix(text, form, kShortMessageTextBytes, kShortMessageTextBytes);
}

// Layout: a zero byte, the masked signal bits, the LED, beep and message times (u16 each) and the
// 16-byte text, 24 bytes in all.
QByteArray encodeShortMessage(std::uint8_t signalBits, quint16 ledTime, quint16 beepTime, quint16 messageTime, const QByteArray &text)
{
    QByteArray out;
    out.reserve(8 + kShortMessageTextBytes);
    out.append('\0');
    out.append(static_cast<char>(signalBits & (MessageBeep | MessageLedGreen | MessageLedRed)));
    appendU16(out, ledTime);
    appendU16(out, beepTime);
    appendU16(out, messageTime);
    out += fixedField(text, kShortMessageTextBytes);
    return out;
}

} // namespace q3l

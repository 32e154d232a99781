/*
 * Turns one card-read reply into the texts of the card test and picks the output boxes a read
 * pulses. The reply count decides how much is filled: below 15 nothing, from 15 the status texts,
 * from 23 the card or key id as well.
 */
#include "cardread.h"

#include "bytes.h"

namespace q3l {

namespace {
QString hexByte(std::uint8_t value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString hexWord(quint16 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

QString keyText(const std::uint8_t *bytes, int length)
{
    QString text;
    // Stops at length or at the first zero byte: the bytes 'A', 'B', 0x07, 0 give "AB[07]".
    for (int i = 0; i < length && bytes[i] != 0; ++i) {
        const std::uint8_t c = bytes[i];
        if (c >= 0x20 && c < 0x7F)
            text += QLatin1Char(static_cast<char>(c));
        else
            text += QLatin1Char('[') + hexByte(c) + QLatin1Char(']');
    }
    return text;
}
} // namespace

CardReadView decodeCardRead(const std::uint8_t *reply, int count)
{
    CardReadView view;
    if (count < kCardStatusCount)
        return view;
    view.hasStatus = true;
    view.type = readU16(reply, 7);
    view.flag = readU16(reply, 9);
    view.typeText = hexWord(view.type);
    view.flagText = hexWord(view.flag);
    view.ioText = QStringLiteral("DI:") + hexByte(reply[11]) + hexByte(reply[12]) + QStringLiteral(" DO:") + hexByte(reply[13])
        + hexByte(reply[14]);
    if (count < kCardDataCount)
        return view;
    view.hasData = true;
    // Only byte 7, the first byte of the type word, decides between key and card.
    view.isKey = reply[7] == 0x10;
    if (view.isKey) {
        // A reply shorter than 31 carries 8 key characters (bytes 15-22), a longer one 16 (bytes
        // 15-30).
        view.idText = QStringLiteral("KEY:") + keyText(reply + 15, count < kLongKeyCount ? 8 : 16);
    } else {
        view.idText = QStringLiteral("UID:");
        // Bytes 22 down to 15, so the last byte of the UID is printed first.
        for (int i = 22; i >= 15; --i)
            view.idText += hexByte(reply[i]);
    }
    return view;
}

std::uint8_t pulseOutputs(quint16 flag, int ioCount)
{
    // Flag 0x0100 gives 0x03 (boxes 1, 2) with two outputs and 0x05 (boxes 1, 3) otherwise; 0x0200
    // gives 0x0A (boxes 2, 4).
    if (flag == 0x0100)
        return ioCount == 2 ? 0x03 : 0x05;
    if (flag == 0x0200)
        return 0x0A;
    return 0;
}

} // namespace q3l

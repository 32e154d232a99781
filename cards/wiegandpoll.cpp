/*
 * Builds and decodes the byte records of the Wiegand commands: the channel 2 ID request and reply,
 * the poll reply's card or keypad read, and the output request. It also formats the text the page
 * shows.
 */
#include "wiegandpoll.h"

#include "bytes.h"

namespace q3l {

QByteArray wieChannel2IdPayload(quint16 id)
{
    QByteArray out;
    out.append('\x01');
    appendU16(out, id);
    // Pads to 8 bytes: the flag byte, two ID bytes, then five zeros.
    out.append(5, '\0');
    return out;
}

std::optional<WieChannel2> decodeWieChannel2(const std::uint8_t *reply, int count)
{
    if (count != kWieChannel2ReplyCount)
        return std::nullopt;
    return WieChannel2 { readU32(reply, 7), readU16(reply, 12) };
}

QString wieSerialText(quint32 serial)
{
    return QStringLiteral("%1").arg(serial, 8, 16, QLatin1Char('0')).toUpper();
}

QString wieIdText(quint16 id)
{
    return QStringLiteral("%1").arg(id, 4, 10, QLatin1Char('0'));
}

// A channel byte of 3 or any other unlisted value gives -1.
int pollChannelPanel(std::uint8_t channel)
{
    switch (channel) {
    case 0:
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    default:
        return -1;
    }
}

std::optional<PollRead> decodePollRead(const std::uint8_t *reply, int count)
{
    if (count <= kPollReadAbove)
        return std::nullopt;
    PollRead read;
    read.panel = pollChannelPanel(reply[9]);
    if (reply[7] == 0x10) {
        // Keys are read from byte 15 to 22, or to 30 when the count is above 30, and stop at the
        // first zero byte.
        const int last = count > 30 ? 30 : 22;
        read.text = QStringLiteral("KEY:");
        for (int k = 15; k <= last && reply[k] != 0; ++k)
            read.text += QChar(reply[k]);
    } else {
        read.text = QStringLiteral("UID:");
        // Reversed order: if bytes 15-22 are 01 to 08, the text is "UID:0807060504030201".
        for (int k = 22; k >= 15; --k)
            read.text += QStringLiteral("%1").arg(reply[k], 2, 16, QLatin1Char('0')).toUpper();
    }
    return read;
}

quint8 pulsedOutputs(int panel, int deviceIoCount)
{
    if (panel == 0)
        return deviceIoCount == 2 ? 0x03 : 0x05;
    if (panel == 1)
        return 0x0A;
    return 0;
}

QByteArray wieOutputsPayload(quint16 mask)
{
    QByteArray out;
    // The first 16 bits are always zero; the mask follows.
    appendU16(out, 0);
    appendU16(out, mask);
    out.append(4, '\0');
    return out;
}

} // namespace q3l

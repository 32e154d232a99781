#include "messagemode.h"

namespace q3l {

namespace {
void appendWord(QByteArray &out, quint16 value)
{
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value & 0xFF));
}

QByteArray actionPayload(quint16 code, quint16 argument, quint16 time)
{
    QByteArray out;
    appendWord(out, code);
    appendWord(out, argument);
    appendWord(out, time);
    appendWord(out, 0);
    return out;
}
} // namespace

QByteArray encodeMessageMode(const MessageMode &mode)
{
    quint16 word = static_cast<quint16>(mode.ledIndex & 0x07);
    if (mode.active)
        word |= 0x80;
    if (mode.mute)
        word |= 0x40;
    QByteArray out;
    appendWord(out, word);
    appendWord(out, mode.ledDelay);
    appendWord(out, mode.beepDelay);
    appendWord(out, 0);
    return out;
}

std::optional<MessageMode> decodeMessageMode(const std::uint8_t *reply, int count)
{
    if (count != kMessageModeReplyCount)
        return std::nullopt;
    MessageMode mode;
    const std::uint8_t flags = reply[8]; // byte 7, the high byte of the mode word, is not used
    mode.active = (flags & 0x80) != 0;
    mode.mute = (flags & 0x40) != 0;
    mode.ledIndex = flags & 0x07;
    mode.ledDelay = static_cast<quint16>((reply[9] << 8) | reply[10]);
    mode.beepDelay = static_cast<quint16>((reply[11] << 8) | reply[12]);
    return mode;
}

QByteArray encodeSignalAction(std::uint8_t signalBits, quint16 time)
{
    return actionPayload(9, signalBits & 0x1F, time);
}

QByteArray encodeCommandAction(int listIndex)
{
    if (listIndex == 7)
        return actionPayload(0x10, 1, 0); // Sleep ON
    if (listIndex == 8)
        return actionPayload(0x10, 0, 0); // Sleep OFF
    return actionPayload(static_cast<quint16>(listIndex < 0 ? 0 : listIndex), 0, 0);
}

} // namespace q3l

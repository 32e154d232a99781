/*
 * Packs and unpacks the 8-byte payloads of the LED/buzzer mode command and the reader action
 * command, each built from four 16-bit words.
 */
#include "messagemode.h"

#include "bytes.h"

namespace q3l {

namespace {
// Four words with the last one zero; every action payload shares this layout.
QByteArray actionPayload(quint16 code, quint16 argument, quint16 time)
{
    QByteArray out;
    appendU16(out, code);
    appendU16(out, argument);
    appendU16(out, time);
    appendU16(out, 0);
    return out;
}
} // namespace

QByteArray encodeMessageMode(const MessageMode &mode)
{
    // Example: Green (index 2), active and not muted gives the word 0x0082; an index above 7 keeps
    // only its low three bits.
    quint16 word = static_cast<quint16>(mode.ledIndex & 0x07);
    if (mode.active)
        word |= 0x80;
    if (mode.mute)
        word |= 0x40;
    QByteArray out;
    appendU16(out, word);
    appendU16(out, mode.ledDelay);
    appendU16(out, mode.beepDelay);
    appendU16(out, 0);
    return out;
}

std::optional<MessageMode> decodeMessageMode(const std::uint8_t *reply, int count)
{
    // Any other length, short or long, is refused before a byte is read.
    if (count != kMessageModeReplyCount)
        return std::nullopt;
    MessageMode mode;
    const std::uint8_t flags = reply[8]; // byte 7, the high byte of the mode word, is not used
    mode.active = (flags & 0x80) != 0;
    mode.mute = (flags & 0x40) != 0;
    mode.ledIndex = flags & 0x07;
    mode.ledDelay = readU16(reply, 9);
    mode.beepDelay = readU16(reply, 11);
    return mode;
}

QByteArray encodeSignalAction(std::uint8_t signalBits, quint16 time)
{
    // Only the five signal bits pass; any higher bits are dropped.
    return actionPayload(9, signalBits & 0x1F, time);
}

QByteArray encodeCommandAction(int listIndex)
{
    if (listIndex == 7)
        return actionPayload(0x10, 1, 0); // Sleep ON
    if (listIndex == 8)
        return actionPayload(0x10, 0, 0); // Sleep OFF
    // A list with no selection (-1) sends action code 0.
    return actionPayload(static_cast<quint16>(listIndex < 0 ? 0 : listIndex), 0, 0);
}

} // namespace q3l

/*
 * Converts KeypadSettings to the 16-byte block of command 0x0301 and back from a 23-byte reply.
 * Encode and decode use the same field order and offsets, so a change to one must be made in the
 * other.
 */
#include "keypad.h"

#include "bytes.h"

namespace q3l {

QByteArray encodeKeypad(const KeypadSettings &s)
{
    QByteArray out;
    out.reserve(kKeypadBytes);
    out.append(static_cast<char>(s.keyNumber));
    out.append(static_cast<char>(s.keyMode));
    out.append(static_cast<char>(s.statusNumber));
    out.append(static_cast<char>(s.statusDelay));
    out.append(static_cast<char>(s.touchLevel));
    out.append(static_cast<char>(s.callMode));
    // Takes two bytes at offsets 6 and 7; decodeKeypad reads them back with readU16 at offset 6.
    appendU16(out, s.backlightTime);
    out.append(static_cast<char>(s.backlightOn));
    out.append(static_cast<char>(s.backlightOff));
    // Flags go out as 0 or 1, and decoding tests only bit 0.
    out.append(static_cast<char>(s.tempMode ? 1 : 0));
    out.append(static_cast<char>(s.pinErrorCount));
    out.append(static_cast<char>(s.pinErrorDelay));
    out.append(static_cast<char>(s.pinErrorAlarm ? 1 : 0));
    // Fourteen bytes so far plus these two reserved zeros make the 16 of kKeypadBytes.
    out.append(2, '\0');
    return out;
}

std::optional<KeypadSettings> decodeKeypad(const std::uint8_t *reply, int count)
{
    if (count != kKeypadReplyCount)
        return std::nullopt;
    // The payload starts after a 7-byte header; the exact count of 23 (7 + 16) ensures p[0] to
    // p[15] exist.
    const std::uint8_t *p = reply + 7;
    KeypadSettings s;
    s.keyNumber = p[0];
    s.keyMode = p[1];
    s.statusNumber = p[2];
    s.statusDelay = p[3];
    s.touchLevel = p[4];
    s.callMode = p[5];
    s.backlightTime = readU16(p, 6);
    s.backlightOn = p[8];
    s.backlightOff = p[9];
    s.tempMode = (p[10] & 0x01) != 0;
    s.pinErrorCount = p[11];
    s.pinErrorDelay = p[12];
    s.pinErrorAlarm = (p[13] & 0x01) != 0;
    return s;
}

} // namespace q3l

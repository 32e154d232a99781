/*
 * Converts the reader's auto-send setting to and from its 8-byte request and 15-byte reply, and
 * supplies the presets of the two reader generations.
 */
#include "autosend.h"

#include "bytes.h"

namespace q3l {

QByteArray encodeAutoSend(const AutoSendMode &mode)
{
    QByteArray out;
    appendU16(out, mode.flags & kAutoSendKnownFlags);
    appendU16(out, mode.delay);
    appendU16(out, mode.heartbeat);
    // The fourth word is always zero; decoding never reads its place in the reply (bytes 13-14).
    appendU16(out, 0);
    return out;
}

std::optional<AutoSendMode> decodeAutoSend(const std::uint8_t *reply, int count)
{
    if (count != kAutoSendReplyCount)
        return std::nullopt;
    AutoSendMode mode;
    mode.flags = readU16(reply, 7) & kAutoSendKnownFlags;
    mode.delay = readU16(reply, 9);
    mode.heartbeat = readU16(reply, 11);
    return mode;
}

AutoSendMode autoSendPresetQ3()
{
    // Delay 10 and heartbeat 50 in 100 ms units are 1 s and 5 s.
    return AutoSendMode { AutoSendEnabled | AutoSendDeviceId | AutoSendAes | AutoSendCrc, 10, 50 };
}

AutoSendMode autoSendPresetQ1()
{
    return AutoSendMode { AutoSendEnabled | AutoSendDeviceId | AutoSendAscii, 10, 50 };
}

} // namespace q3l

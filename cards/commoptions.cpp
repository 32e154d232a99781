/*
 * Builds and reads payloads for two reader commands: the communication key and the second serial
 * port. The key payload is an 8-byte header with the mode flag, then the key cut or padded to 16
 * bytes. The port payload packs mode, speed, parity and a fixed 8-data-bit, 1-stop-bit framing.
 * The speed table maps list positions to bit rates in both directions.
 */
#include "commoptions.h"

#include <array>

#include "bytes.h"

namespace q3l {

namespace {
constexpr std::array<quint32, kSecondPortSpeedCount> kSpeeds = { 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600 };
constexpr int kKeyOffset = 8;
} // namespace

QByteArray encodeCommKey(bool aes, const QByteArray &key)
{
    QByteArray out(kKeyOffset, '\0');
    out[0] = static_cast<char>(aes ? kCommAesMode : 0);
    // A 10-byte key gets 6 zero bytes appended and a 20-byte key keeps its first 16, so the result
    // is always 8 + 16 = 24 bytes.
    QByteArray keyBytes = key.left(kCommKeyBytes);
    keyBytes.append(kCommKeyBytes - keyBytes.size(), '\0');
    return out + keyBytes;
}

KeySpans commKeySpans()
{
    return { KeySpan { kKeyOffset, kCommKeyBytes } };
}

quint32 secondPortSpeedForIndex(int index)
{
    // Any index outside 0-8 gives 115200, the same rate as table entry 5.
    if (index < 0 || index >= kSecondPortSpeedCount)
        return 115200;
    return kSpeeds[static_cast<std::size_t>(index)];
}

std::optional<int> secondPortIndexForSpeed(quint32 speed)
{
    for (std::size_t i = 0; i < kSpeeds.size(); ++i) {
        if (kSpeeds[i] == speed)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

QByteArray encodeSecondPort(const SecondPortSettings &settings)
{
    QByteArray out;
    out.append(static_cast<char>(settings.mode));
    appendU32(out, settings.speed);
    out.append(static_cast<char>(settings.parity));
    out.append(static_cast<char>(8));
    out.append(static_cast<char>(1));
    return out;
}

std::optional<SecondPortSettings> decodeSecondPort(const std::uint8_t *reply, int count)
{
    if (count != kSecondPortReplyCount)
        return std::nullopt;
    // The payload starts at reply byte 7 (7 + 8 = 15): mode at 7, the speed from offset 8, parity
    // at 12; the framing bytes after it are not read.
    return SecondPortSettings { reply[7], readU32(reply, 8), reply[12] };
}

} // namespace q3l

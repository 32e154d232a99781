/*
 * Builds the byte payloads for the upload commands and checks the reader's replies. High-speed
 * choices are indices into a fixed table of baud rates. Page payloads carry a byte offset equal to
 * the page number times the page size, followed by that page's data.
 */
#include "uploadpayloads.h"

#include <cstring>

#include "bytes.h"
#include "firmwareimage.h"

namespace q3l {

std::uint32_t highSpeedBaud(int index)
{
    static constexpr std::uint32_t bauds[kHighSpeedCount] = { 115200, 230400, 460800, 921600 };
    // Indices 0 to 3 give a rate; any other index gives 0.
    return index >= 0 && index < kHighSpeedCount ? bauds[index] : 0;
}

QString highSpeedLineSettings(int index)
{
    const std::uint32_t baud = highSpeedBaud(index);
    // Example: index 2 gives "460800,n,8,1". An index out of range gives an empty string.
    return baud ? QStringLiteral("%1,n,8,1").arg(baud) : QString();
}

QByteArray upgradeEntryPayload(const QByteArray &entryCode, std::optional<int> speedIndex)
{
    // Two bytes of code, a four-byte rate (0 when no speed is chosen) and two zero bytes.
    QByteArray out = entryCode.left(2);
    appendU32(out, speedIndex ? highSpeedBaud(*speedIndex) : 0);
    appendU16(out, 0);
    return out;
}

QByteArray upgradeExitPayload(const QByteArray &exitCode)
{
    QByteArray out = exitCode.left(2);
    out.append(6, '\0');
    return out;
}

QByteArray pageWritePayload(int page, const std::uint8_t *data)
{
    QByteArray out;
    out.reserve(8 + kFirmwarePageSize);
    appendU32(out, static_cast<std::uint32_t>(page) * kFirmwarePageSize);
    appendU32(out, 0);
    out.append(reinterpret_cast<const char *>(data), kFirmwarePageSize);
    return out;
}

QByteArray pageReadPayload(int page)
{
    QByteArray out;
    appendU32(out, static_cast<std::uint32_t>(page) * kFirmwarePageSize);
    appendU32(out, 0);
    return out;
}

bool pageReadMatches(const std::uint8_t *reply, int count, const std::uint8_t *page)
{
    // A reply with the wrong length fails before any bytes are compared.
    return count == kPageReadReplyCount && std::memcmp(reply + kPageReadDataOffset, page, kFirmwarePageSize) == 0;
}

QByteArray fontSwitchPayload(int speedIndex)
{
    QByteArray out;
    appendU32(out, highSpeedBaud(speedIndex));
    appendU32(out, 0);
    return out;
}

QByteArray fontPagePayload(int page, const std::uint8_t *data)
{
    QByteArray out;
    out.reserve(8 + kFontPageSize);
    appendU32(out, 0);
    // Here the zero field comes first and the offset second, the reverse of the firmware page
    // layout.
    appendU32(out, static_cast<std::uint32_t>(page) * kFontPageSize);
    out.append(reinterpret_cast<const char *>(data), kFontPageSize);
    return out;
}

bool fontPageAccepted(const std::uint8_t *reply, int count, int page)
{
    // The reply must have the expected length and echo this page's byte offset at byte 11.
    return count == kFontPageReplyCount && readU32(reply, 11) == static_cast<std::uint32_t>(page) * kFontPageSize;
}

QByteArray fontRestartPayload()
{
    return QByteArray::fromHex("0000000000000001");
}

} // namespace q3l

/*
 * Packs a CardTypeSettings into the 8-byte block sent with the card-type command and unpacks the
 * same block from a 15-byte reply, so "Set" and "Get" share one layout.
 */
#include "cardtype.h"

#include "bytes.h"

namespace q3l {

namespace {
constexpr int kCardTypeReplyCount = 15;
constexpr std::uint8_t kLfTypeMask = 0x0F;
constexpr std::uint8_t kLfPowerBit = 0x20;
constexpr std::uint8_t kHfPowerBit = 0x40;
} // namespace

QByteArray encodeCardType(const CardTypeSettings &settings)
{
    // Only the low 4 bits hold the LF type, which leaves bits 5 and 6 for the test flags. For
    // example, lfType 1 with lfPower set gives 0x21, and an lfType of 17 is sent as 1.
    std::uint8_t lf = static_cast<std::uint8_t>(settings.lfType) & kLfTypeMask;
    if (settings.lfPower)
        lf |= kLfPowerBit;
    if (settings.hfPower)
        lf |= kHfPowerBit;
    QByteArray out;
    out.append(static_cast<char>(settings.hfFlags & 0x7F));
    out.append('\0');
    out.append(static_cast<char>(lf));
    out.append(static_cast<char>(settings.uhfType));
    appendU16(out, settings.sameCardTime);
    appendU16(out, 0);
    return out;
}

std::optional<CardTypeSettings> decodeCardType(const std::uint8_t *reply, int count)
{
    if (count != kCardTypeReplyCount)
        return std::nullopt;
    CardTypeSettings settings;
    // Byte 8, the block's fixed zero byte, is skipped.
    settings.hfFlags = reply[7] & 0x7F;
    settings.lfType = reply[9] & kLfTypeMask;
    settings.lfPower = (reply[9] & kLfPowerBit) != 0;
    settings.hfPower = (reply[9] & kHfPowerBit) != 0;
    settings.uhfType = reply[10];
    settings.sameCardTime = readU16(reply, 11);
    return settings;
}

} // namespace q3l

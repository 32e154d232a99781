/*
 * Converts between list entries and the bit counts the reader stores, and packs or parses the
 * 8-byte output interface payload. The settings hold list indexes; encoding maps each index to a
 * bit count and decoding maps it back, with each direction falling back to a default entry.
 */
#include "outputinterface.h"

#include <array>

namespace q3l {

namespace {
// Entry order follows the lists on the Reader page: Wiegand entry 4 is 64 bits, and RS-485 entry 3
// is also 64 bits.
constexpr std::array<std::uint8_t, 6> kWiegandBits { 26, 34, 42, 66, 64, 32 };
constexpr std::array<std::uint8_t, 5> kRs485Bits { 24, 32, 40, 64, 128 };
constexpr int kWiegandDefaultIndex = 0;
constexpr int kRs485DefaultIndex = 3;

// Returns the first match; for example, RS-485 bits 26 are not in the table, so entry 3 comes
// back.
template <std::size_t N> int indexOf(const std::array<std::uint8_t, N> &table, std::uint8_t bits, int fallback)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i] == bits)
            return static_cast<int>(i);
    }
    return fallback;
}

// An index outside the table takes the fallback, so index -1 on the RS-485 table gives 64.
template <std::size_t N> std::uint8_t bitsOf(const std::array<std::uint8_t, N> &table, int index, int fallback)
{
    if (index < 0 || index >= static_cast<int>(N))
        index = fallback;
    return table[static_cast<std::size_t>(index)];
}
} // namespace

std::uint8_t wiegandBitsForIndex(int index)
{
    return bitsOf(kWiegandBits, index, kWiegandDefaultIndex);
}

int wiegandIndexForBits(std::uint8_t bits)
{
    return indexOf(kWiegandBits, bits, kWiegandDefaultIndex);
}

std::uint8_t rs485BitsForIndex(int index)
{
    return bitsOf(kRs485Bits, index, kRs485DefaultIndex);
}

int rs485IndexForBits(std::uint8_t bits)
{
    return indexOf(kRs485Bits, bits, kRs485DefaultIndex);
}

QByteArray encodeOutputInterface(const OutputInterface &setting)
{
    // Starts zeroed so that bytes 5 to 7 stay 0.
    QByteArray out(8, '\0');
    out[0] = static_cast<char>(setting.mode);
    out[1] = static_cast<char>(wiegandBitsForIndex(setting.wiegandIndex));
    out[2] = static_cast<char>(rs485BitsForIndex(setting.rs485Index));
    // With both options set, this byte is 0x03.
    out[3] = static_cast<char>((setting.reverseUid ? 0x01 : 0) | (setting.decimalCard ? 0x02 : 0));
    out[4] = static_cast<char>(setting.wiegandInput);
    return out;
}

std::optional<OutputInterface> decodeOutputInterface(const std::uint8_t *reply, int count)
{
    if (count != kOutputInterfaceReplyCount)
        return std::nullopt;
    OutputInterface setting;
    // The payload starts at byte 7 of the reply, so byte 11 carries the Wiegand input function.
    setting.mode = reply[7];
    setting.wiegandIndex = wiegandIndexForBits(reply[8]);
    setting.rs485Index = rs485IndexForBits(reply[9]);
    setting.reverseUid = (reply[10] & 0x01) != 0;
    setting.decimalCard = (reply[10] & 0x02) != 0;
    setting.wiegandInput = reply[11];
    return setting;
}

} // namespace q3l

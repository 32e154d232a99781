/*
 * Builds the 256-entry CRC lookup table at compile time and runs the checksum one byte at a time
 * from it. Because there is no final XOR, passing an earlier result as crc continues a checksum
 * over data that arrives in pieces.
 */
#include "crc16.h"

#include <array>

namespace q3l {
namespace {

constexpr std::array<std::uint16_t, 256> makeTable()
{
    std::array<std::uint16_t, 256> table {};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t value = static_cast<std::uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1U) ? static_cast<std::uint16_t>((value >> 1) ^ 0x8408U) : static_cast<std::uint16_t>(value >> 1);
        table[i] = value;
    }
    return table;
}

constexpr auto kTable = makeTable();
// A table built wrongly fails the build instead of giving wrong checksums at run time.
static_assert(kTable[1] == 0x1189 && kTable[128] == 0x8408);

} // namespace

const std::uint16_t *crc16KermitTable()
{
    return kTable.data();
}

std::uint16_t crc16Kermit(const std::uint8_t *data, std::size_t length, std::uint16_t crc)
{
    for (std::size_t i = 0; i < length; ++i)
        crc = static_cast<std::uint16_t>(kTable[(crc ^ data[i]) & 0xFFU] ^ (crc >> 8));
    return crc;
}

std::uint16_t crc16Kermit(const QByteArray &data)
{
    return crc16Kermit(reinterpret_cast<const std::uint8_t *>(data.constData()), static_cast<std::size_t>(data.size()));
}

} // namespace q3l

#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>

namespace q3l {

// CRC-16/KERMIT: polynomial 0x1021 bit-reversed (0x8408), initial value 0,
// reflected input and output, no final XOR. Check value over "123456789" is 0x2189.
std::uint16_t crc16Kermit(const std::uint8_t *data, std::size_t length, std::uint16_t crc = 0);
std::uint16_t crc16Kermit(const QByteArray &data);

// The 256-entry table the CRC is computed with (entry 1 = 0x1189, entry 128 = 0x8408).
const std::uint16_t *crc16KermitTable();

} // namespace q3l

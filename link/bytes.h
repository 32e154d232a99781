/*
 * Appends 16- and 32-bit values to a QByteArray high byte first, and reads them back from raw
 * bytes at a given index.
 */
#pragma once

#include <cstdint>

#include <QByteArray>

namespace q3l {

// Big-endian fields, as every multi-byte value travels on the wire.
inline void appendU16(QByteArray &out, std::uint16_t value)
{
    // 0x1234 is appended as 0x12 followed by 0x34.
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value & 0xFF));
}

inline void appendU32(QByteArray &out, std::uint32_t value)
{
    appendU16(out, static_cast<std::uint16_t>(value >> 16));
    appendU16(out, static_cast<std::uint16_t>(value & 0xFFFF));
}

inline std::uint16_t readU16(const std::uint8_t *bytes, int index)
{
    // There is no bounds check: the caller must make sure that index + 1 lies inside the data.
    return static_cast<std::uint16_t>((bytes[index] << 8) | bytes[index + 1]);
}

inline std::uint32_t readU32(const std::uint8_t *bytes, int index)
{
    // The value is built from two 16-bit halves, so bytes index to index + 3 must all exist.
    return (static_cast<std::uint32_t>(readU16(bytes, index)) << 16) | readU16(bytes, index + 2);
}

} // namespace q3l

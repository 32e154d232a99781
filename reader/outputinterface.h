#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>

namespace q3l {

inline constexpr std::uint16_t kCmdOutputInterface = 0x0202;
inline constexpr int kOutputInterfaceReplyCount = 15;

// How the reader passes on the card data it reads (command 0x0202). The bit lengths are kept
// as the index of their list entry; the lists are not in numeric order.
struct OutputInterface {
    int mode = 2; // 0 WIEGAND, 1 RS485, 2 AUTO
    int wiegandIndex = 0; // "26 bits"
    int rs485Index = 3; // "64 bits"
    bool reverseUid = false; // "R-UID"
    bool decimalCard = false; // "C-DEC"
    int wiegandInput = 0; // 0 LEDGI, 1 LEDRI, 2 BEEPI, 3 BEEPI+LEDGI, 4 BEEPI+LEDRI

    friend bool operator==(const OutputInterface &, const OutputInterface &) = default;
};

// Bit count of a Wiegand list entry (26, 34, 42, 66, 64, 32); an unknown index gives 26.
std::uint8_t wiegandBitsForIndex(int index);
// List entry of a Wiegand bit count; a count the list lacks gives entry 0 ("26 bits").
int wiegandIndexForBits(std::uint8_t bits);
// Bit count of an RS-485 list entry (24, 32, 40, 64, 128); an unknown index gives 64.
std::uint8_t rs485BitsForIndex(int index);
// List entry of an RS-485 bit count; a count the list lacks gives entry 3 ("64 bits").
int rs485IndexForBits(std::uint8_t bits);

// 8 bytes: mode, Wiegand bits, RS-485 bits, options (bit 0 R-UID, bit 1 C-DEC), Wiegand
// input function, 0 0 0.
QByteArray encodeOutputInterface(const OutputInterface &setting);
// From a normalised reply; nullopt unless the count is 15. The mode and the input function
// are the reply's bytes as they are (a list that lacks the entry keeps its selection).
std::optional<OutputInterface> decodeOutputInterface(const std::uint8_t *reply, int count);

} // namespace q3l

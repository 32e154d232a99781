#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>

namespace q3l {

inline constexpr std::uint16_t kCmdCardType = 0x0203;

// High-frequency card families the reader reads, one bit each in byte 0 of the block.
enum HfCardBit : std::uint8_t {
    Hf14443A = 0x01, // "14443A-UID(4 Byte)"
    Hf14443A7B = 0x02, // "14443A-UID(7 Byte)"
    HfM1Block = 0x04,
    HfCpu = 0x08, // "CPU(SID)"
    Hf14443B = 0x10,
    HfGuid = 0x20, // "CHINA GUID"
    HfCepas = 0x40,
};
inline constexpr int kHfCardBitCount = 7;

// The reader's card-type block (8 bytes, the same in the request and in the reply of both
// "Set" and "Get").
struct CardTypeSettings {
    std::uint8_t hfFlags = Hf14443A | Hf14443A7B;
    int lfType = 1; // 0 OFF, 1 EM/TEMIC, 2 TARVO ENCODE, 3 SECURITY, 4 FDX-B, 5 FDX-B-16H (4 bits)
    bool lfPower = false; // "Test 125K"
    bool hfPower = false; // "Test 13.56M"
    int uhfType = 1; // 0 OFF, 1 EPC, 2 TID
    quint16 sameCardTime = 10; // 0.1 s

    friend bool operator==(const CardTypeSettings &, const CardTypeSettings &) = default;
};

// 8 bytes: HF flags, 0, LF type | 0x20 test 125K | 0x40 test 13.56M, UHF type, same-card
// time (16 bits), 0 0.
QByteArray encodeCardType(const CardTypeSettings &settings);
// From a normalised reply (payload from byte 7); nullopt unless the count is 15.
std::optional<CardTypeSettings> decodeCardType(const std::uint8_t *reply, int count);

} // namespace q3l

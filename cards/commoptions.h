#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>

#include "transaction.h"

namespace q3l {

inline constexpr std::uint16_t kCmdCommKey = 0x0011;
inline constexpr std::uint16_t kCmdSecondPort = 0x0005;
inline constexpr int kCommKeyReplyCount = 7;
inline constexpr int kSecondPortReplyCount = 15;

// ---- Communication key (0x0011): 24 bytes.
inline constexpr int kCommKeyBytes = 16;
inline constexpr std::uint8_t kCommAesMode = 0x5A;
// Byte 0: 0x5A with AES-128, 0 without; bytes 1-7: 0; bytes 8-23: the key.
QByteArray encodeCommKey(bool aes, const QByteArray &key);
// Where the key lies in that payload (masked in every traffic text).
KeySpans commKeySpans();

// ---- The reader's second serial port (0x0005): 8 bytes.
inline constexpr int kSecondPortSpeedCount = 9;
// Speed of list entry index (4800 ... 921600); no or another index gives 115200.
quint32 secondPortSpeedForIndex(int index);
// The list entry of a speed; nullopt for a speed the list lacks.
std::optional<int> secondPortIndexForSpeed(quint32 speed);

struct SecondPortSettings {
    int mode = 0; // 0 "Mode #1", 1 "Mode #2"
    quint32 speed = 115200;
    int parity = 0; // 0 none, 1 odd, 2 even

    friend bool operator==(const SecondPortSettings &, const SecondPortSettings &) = default;
};
// Mode, speed (32 bits), parity, 8 data bits, 1 stop bit.
QByteArray encodeSecondPort(const SecondPortSettings &settings);
// From a normalised reply (payload from byte 7); nullopt unless the count is 15.
std::optional<SecondPortSettings> decodeSecondPort(const std::uint8_t *reply, int count);

} // namespace q3l

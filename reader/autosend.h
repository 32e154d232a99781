#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>

namespace q3l {

inline constexpr std::uint16_t kCmdAutoSend = 0x0110;
inline constexpr int kAutoSendReplyCount = 15;

// Items and framing of the reports the reader sends by itself (the flags word).
enum AutoSendFlag : std::uint16_t {
    AutoSendEnabled = 0x8000, // "EN"
    AutoSendTime = 0x2000, // "TIME"
    AutoSendInputs = 0x1000, // "DI"
    AutoSendDeviceId = 0x0800, // "ID"
    AutoSendSerial = 0x0400, // "S/N"
    AutoSendAscii = 0x0100, // "ASC"
    AutoSendAes = 0x0020, // "AES-128"
    AutoSendExit = 0x0008, // "EXIT"
    AutoSendClear = 0x0004, // "CLR"
    AutoSendCrc = 0x0001, // "CRC"
};
// Every flag the setting knows; other bits are sent as 0 and ignored when read.
inline constexpr std::uint16_t kAutoSendKnownFlags = AutoSendEnabled | AutoSendTime | AutoSendInputs | AutoSendDeviceId | AutoSendSerial
    | AutoSendAscii | AutoSendAes | AutoSendExit | AutoSendClear | AutoSendCrc;

// The reader's auto-send setting (command 0x0110): flags, delay and heartbeat period, both
// in 100 ms units.
struct AutoSendMode {
    std::uint16_t flags = 0;
    quint16 delay = 10;
    quint16 heartbeat = 0;

    friend bool operator==(const AutoSendMode &, const AutoSendMode &) = default;
};

// 8 bytes: flags, delay, heartbeat, 0 0 (flags outside the known set are dropped).
QByteArray encodeAutoSend(const AutoSendMode &mode);
// From a normalised reply (payload from byte 7); nullopt unless the count is 15. Only the
// known flags are kept.
std::optional<AutoSendMode> decodeAutoSend(const std::uint8_t *reply, int count);

// The usual settings of the two reader generations (buttons "Q3" and "Q1").
AutoSendMode autoSendPresetQ3();
AutoSendMode autoSendPresetQ1();

} // namespace q3l

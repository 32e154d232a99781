#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>

namespace q3l {

inline constexpr std::uint16_t kCmdReaderAction = 0x0201;
inline constexpr std::uint16_t kCmdMessageMode = 0x0204;

// The reader's stored LED/buzzer mode (command 0x0204): LED colour index, "Active" and "Mute"
// flags, LED and beep delays in 10 ms units.
struct MessageMode {
    int ledIndex = 1; // 0 LED Off, 1 Red, 2 Green, 3 Blue
    bool active = false;
    bool mute = false;
    quint16 ledDelay = 30;
    quint16 beepDelay = 30;

    friend bool operator==(const MessageMode &, const MessageMode &) = default;
};

// 8 bytes: mode word (index | 0x80 active | 0x40 mute), LED delay, beep delay, 0 0.
QByteArray encodeMessageMode(const MessageMode &mode);
// From a normalised reply (payload from byte 7); nullopt unless the count is 15.
std::optional<MessageMode> decodeMessageMode(const std::uint8_t *reply, int count);

// Signal bits of the direct drive action (action 9).
enum SignalBit : std::uint8_t { SignalBeep = 0x01, SignalLedG = 0x02, SignalLedR = 0x04, SignalLedB = 0x08, SignalBell = 0x10 };

// Action 9: drive the signals for a time in 10 ms units.
QByteArray encodeSignalAction(std::uint8_t signalBits, quint16 time);
// "Action CMD" list entry 0-8: 0-6 message actions, 7 Sleep ON, 8 Sleep OFF.
QByteArray encodeCommandAction(int listIndex);
// Reader action replies carry no payload.
inline constexpr int kActionReplyCount = 7;
inline constexpr int kMessageModeReplyCount = 15;

} // namespace q3l

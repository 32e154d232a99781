#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

namespace q3l {

inline constexpr std::uint16_t kCmdCardRead = 0x0101;
// Reply counts of a card read: status fields from 15 on, card or key data from 23 on,
// 16 key characters from 31 on.
inline constexpr int kCardStatusCount = 15;
inline constexpr int kCardDataCount = 23;
inline constexpr int kLongKeyCount = 31;
// Passes that outputs pulsed by a card read stay on.
inline constexpr int kPulsePasses = 30;

// What one card read reply shows in the four panels of the card test.
struct CardReadView {
    bool hasStatus = false; // type, flag and DI/DO texts are valid
    bool hasData = false; // a card or key entry was read: id is valid
    bool isKey = false; // a key entry (type high byte 0x10)
    quint16 type = 0;
    quint16 flag = 0;
    QString typeText; // "%04X"
    QString flagText; // "%04X"
    QString ioText; // "DI:%02X%02X DO:%02X%02X"
    QString idText; // "UID:" and 8 bytes, last first; or "KEY:" and the characters
};

// From a normalised reply of the given count. A key's characters end at the first zero
// byte; a byte that is not a printable ASCII character is shown as "[HH]".
CardReadView decodeCardRead(const std::uint8_t *reply, int count);

// Card-test output boxes 1-4 (bits 0-3) that a card read on this flag word pulses: channel 1
// (0x0100) DO1 and DO3, or DO1 and DO2 on a model with two outputs; channel 2 (0x0200) DO2
// and DO4; anything else none.
std::uint8_t pulseOutputs(quint16 flag, int ioCount);

} // namespace q3l

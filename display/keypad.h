#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>

namespace q3l {

inline constexpr std::uint16_t kCmdKeypad = 0x0301;
inline constexpr int kKeypadBytes = 16;
inline constexpr int kKeypadReplyCount = 7 + kKeypadBytes;

// The reader's keypad setting (command 0x0301): how key presses are reported, touch
// sensitivity, call key, backlight and the PIN-error alarm. Defaults are the window's.
struct KeypadSettings {
    quint8 keyNumber = 0;
    int keyMode = 0; // 0 "No Parity 4 Bits", 1 "With Parity", 2 "UID mode", 3 "Disable", 4 "No Parity 8 Bits"
    quint8 statusNumber = 0;
    quint8 statusDelay = 5; // seconds
    quint8 touchLevel = 5;
    int callMode = 0; // 0 "CALL", 1 "DI2"
    quint16 backlightTime = 10; // seconds
    quint8 backlightOn = 20; // percent
    quint8 backlightOff = 5; // percent
    bool tempMode = false;
    quint8 pinErrorCount = 5;
    quint8 pinErrorDelay = 30; // seconds
    bool pinErrorAlarm = false;

    friend bool operator==(const KeypadSettings &, const KeypadSettings &) = default;
};

// 16 bytes; bytes 14-15 reserved (0).
QByteArray encodeKeypad(const KeypadSettings &settings);
// From a normalised reply (payload from byte 7); nullopt unless the count is 23. List
// indexes are passed on as the reader reports them (the page keeps a list that lacks one).
std::optional<KeypadSettings> decodeKeypad(const std::uint8_t *reply, int count);

} // namespace q3l

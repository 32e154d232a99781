#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace q3l {

inline constexpr std::uint16_t kCmdClock = 0x0501;
inline constexpr std::uint16_t kCmdDisplaySettings = 0x0502;
inline constexpr int kClockReplyCount = 15;
inline constexpr int kDisplayBytes = 16;
inline constexpr int kDisplayReplyCount = 7 + kDisplayBytes;

// The workstation's local date and time as the clock timer last read it.
struct ClockStamp {
    quint16 year = 0;
    quint16 month = 0;
    quint16 day = 0;
    quint16 hour = 0;
    quint16 minute = 0;
    quint16 second = 0;
    quint16 millisecond = 0;
};

ClockStamp clockStampFrom(const QDateTime &time);
// "2026/12/07 04:28:19"
QString formatClockStamp(const ClockStamp &stamp);
// Clock record (command 0x0501): year (16 bits), month, day, hour, minute, second, then 0.
QByteArray encodeClock(const ClockStamp &stamp);

// A clock reply: the seven fields, and an eighth byte the reader adds (shown in parentheses).
struct DeviceClock {
    quint16 year = 0;
    quint8 month = 0;
    quint8 day = 0;
    quint8 hour = 0;
    quint8 minute = 0;
    quint8 second = 0;
    quint8 extra = 0;
};
// From a normalised reply; nullopt unless the count is 15.
std::optional<DeviceClock> decodeClock(const std::uint8_t *reply, int count);
// "2026/12/07 04:28:19 (1)"
QString formatDeviceClock(const DeviceClock &clock);

// Show flags of the display setting (bits 3 and 4 are not used).
enum ShowFlag : std::uint8_t {
    ShowClock = 0x01,
    ShowUid = 0x02,
    ShowReversedUid = 0x04,
    ShowScroll = 0x20,
    ShowCenter = 0x40,
    ShowStatus = 0x80,
};
inline constexpr std::uint8_t kShowFlagMask = ShowClock | ShowUid | ShowReversedUid | ShowScroll | ShowCenter | ShowStatus;

// The reader's display setting (command 0x0502). List fields are list indexes; the
// defaults are the window's.
struct DisplaySettings {
    int language = 0; // 0 English, 1 Traditional Chinese, 2 Simplified Chinese
    int encoding = 1; // 0 UNICODE, 1 BIG5, 2 GB2312
    int dateMode = 0; // 0 YYYY/MM/DD, 1 DD/MM/YYYY, 2 MM/DD/YYYY
    int hourMode = 0; // 0 24H, 1 12H
    int showMode = 0; // 0 Auto, 1 Mode#1, 2 Mode#2, 3 Show Status
    std::uint8_t showFlags = ShowClock | ShowUid;
    quint8 showDelay = 30; // 0.1 s
    int uidType = 0; // 0 16H, 1 8H, 2 5D+5D, 3 10D, 4 8D
    quint8 lcdBacklightOn = 20; // percent
    quint8 lcdBacklightOff = 5; // percent

    friend bool operator==(const DisplaySettings &, const DisplaySettings &) = default;
};

// 16 bytes; bytes 10-15 reserved (0). Unused flag bits are sent as 0.
QByteArray encodeDisplaySettings(const DisplaySettings &settings);
// From a normalised reply; nullopt unless the count is 23. Flags are passed on whole.
std::optional<DisplaySettings> decodeDisplaySettings(const std::uint8_t *reply, int count);

} // namespace q3l

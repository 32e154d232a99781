#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include "transaction.h"

namespace q3l {

inline constexpr std::uint16_t kCmdCpuKey = 0x0407;
inline constexpr std::uint16_t kCmdSid2Key = 0x0408;

inline constexpr int kCpuAppKeyBytes = 16;
inline constexpr int kSidKeyBytes = 8;
inline constexpr int kCpuKeyReplyCount = 15;
inline constexpr int kSid2ReplyCount = 15;

// The application on a CPU card and the number of its key (command 0x0407).
struct CpuApplication {
    quint16 appId = 0x2207;
    quint16 fileId = 0x5001;
    int keyNumber = 1; // 1-8 as sent; a reply may hold anything from 0 to 255

    friend bool operator==(const CpuApplication &, const CpuApplication &) = default;
};

// 32 bytes: application ID, file ID, key number, 0 0 0, application key (16), SID key (8).
QByteArray encodeCpuKey(const CpuApplication &app, const QByteArray &appKey, const QByteArray &sidKey);
KeySpans cpuKeyKeyBytes();
// nullopt unless the count is 15.
std::optional<CpuApplication> decodeCpuKey(const std::uint8_t *reply, int count);

// Expiry of the second SID key, to the minute.
struct Sid2Expiry {
    int year = 2022;
    int month = 7;
    int day = 1;
    int hour = 8;
    int minute = 0;

    friend bool operator==(const Sid2Expiry &, const Sid2Expiry &) = default;
};

// "year/month/day hour:minute", leading zeros optional; nullopt unless it names a real date
// and time (hour 0-23, minute 0-59).
std::optional<Sid2Expiry> parseSid2Expiry(const QString &text);
// "%04d/%02d/%02d %02d:%02d".
QString sid2ExpiryText(const Sid2Expiry &expiry);

// 16 bytes: year (2), month, day, hour, minute, mode, 0, the second SID key (8).
QByteArray encodeSid2(const Sid2Expiry &expiry, int mode, const QByteArray &key);
KeySpans sid2KeyBytes();
// The date and time of a reply as the reader sent them; nullopt unless the count is 15.
std::optional<Sid2Expiry> decodeSid2(const std::uint8_t *reply, int count);

} // namespace q3l

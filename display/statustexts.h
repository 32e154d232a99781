#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QStringList>

#include "readertext.h"

namespace q3l {

// Status-text table (command 0x0592): one short text per kind of access event, 24 slots of
// 16 bytes; slot n (1-24) at bytes 16 (n - 1) to 16 n - 1.
inline constexpr std::uint16_t kCmdStatusTexts = 0x0592;
inline constexpr int kStatusSlotCount = 24;
inline constexpr int kStatusSlotBytes = 16;
inline constexpr int kStatusTableBytes = kStatusSlotCount * kStatusSlotBytes; // 384
inline constexpr int kStatusReplyCount = 7 + kStatusTableBytes; // 391

// The built-in sets of status texts, kept as text and encoded when they are sent.
enum class StatusTextSet : std::uint8_t { English, TraditionalChinese, SimplifiedChinese };
QStringList builtInStatusTexts(StatusTextSet set);

// The table from the 24 encoded slots (each exactly 16 bytes).
QByteArray encodeStatusTable(const QList<QByteArray> &slotBytes);
// The 24 texts of a reply, each up to the first zero inside its slot; nullopt unless the
// count is 391.
std::optional<QStringList> decodeStatusTable(const std::uint8_t *reply, int count, ReaderTextForm form);

} // namespace q3l

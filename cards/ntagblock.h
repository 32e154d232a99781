#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

namespace q3l {

// Block read and write of an NTAG or Ultralight card on the reader: key type 0 (no
// authentication), sector 0, the page number as the block.
inline constexpr std::uint16_t kCmdNtagBlockRead = 0x0403;
inline constexpr std::uint16_t kCmdNtagBlockWrite = 0x0404;
inline constexpr int kNtagLastPage = 230;
inline constexpr int kNtagBlockBytes = 16;
// The card answered with its UID and the block.
inline constexpr int kNtagBlockReplyCount = 39;
// The card answered with its UID only: the block could not be read or written.
inline constexpr int kNtagBlockFailCount = 23;

// 16 bytes: 00 00 page, then zeros.
QByteArray ntagReadPayload(int page);
// 32 bytes: the read request, then the 16 data bytes.
QByteArray ntagWritePayload(int page, const QByteArray &data);

// The UID of a block reply (count 23 or 39): reply bytes 22 down to 15, 16 hex digits.
QString ntagUidText(const std::uint8_t *reply);
// The block of a count-39 reply: reply bytes 23-38 in order, 32 hex digits.
QString ntagBlockText(const std::uint8_t *reply);

} // namespace q3l

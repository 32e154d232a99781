#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace q3l {

inline constexpr std::uint16_t kCmdIdentityProbe = 0x0001;
inline constexpr std::uint16_t kCmdRestart = 0x000F;
inline constexpr std::uint16_t kCmdIspPageWrite = 0x003B;
inline constexpr std::uint16_t kCmdIspVerifyStart = 0x003C;
inline constexpr std::uint16_t kCmdUpgradeControl = 0x003D;
inline constexpr std::uint16_t kCmdFirmwarePageWrite = 0x003E;
inline constexpr std::uint16_t kCmdPageRead = 0x003F;
inline constexpr std::uint16_t kCmdFontMemory = 0x0591;

// Reply counts: the boot loader's ready answer, a page read-back, a font page write.
inline constexpr int kReadyReplyCount = 15;
inline constexpr int kPageReadReplyCount = 527;
inline constexpr int kFontPageReplyCount = 15;
// Where the page's bytes start in a read-back.
inline constexpr int kPageReadDataOffset = 15;

// Built-in codes and key, kept as settings the tool reads (never writes) under these names.
inline constexpr char kUpgradeEntryCodeSetting[] = "UpgradeEntryCode";
inline constexpr char kUpgradeExitCodeSetting[] = "UpgradeExitCode";
inline constexpr char kFirmwareScrambleKeySetting[] = "FirmwareScrambleKey";
inline constexpr char kDefaultUpgradeEntryCode[] = "D26F";
inline constexpr char kDefaultUpgradeExitCode[] = "B91F";
inline constexpr char kDefaultFirmwareScrambleKey[] = "6DF10A932CB758E4";

// The entries of the "Hi Speed" lists: 115200, 230400, 460800, 921600.
inline constexpr int kHighSpeedCount = 4;
// Baud rate of a list index; 0 for an index outside the list.
std::uint32_t highSpeedBaud(int index);
// Line settings the link uses after the switch ("921600,n,8,1"); empty outside the list.
QString highSpeedLineSettings(int index);

// 0x003D: entry code (2 bytes), the baud rate (or 0 to stay at the current speed), 00 00.
// An index outside the list enters at the current speed.
QByteArray upgradeEntryPayload(const QByteArray &entryCode, std::optional<int> speedIndex);
// 0x003D: exit code (2 bytes) and six zero bytes.
QByteArray upgradeExitPayload(const QByteArray &exitCode);
// 0x003E / 0x003B: page address (page x 512), 4 zero bytes, the page's 512 bytes.
QByteArray pageWritePayload(int page, const std::uint8_t *data);
// 0x003F: page address and 4 zero bytes.
QByteArray pageReadPayload(int page);
// Whether a read-back (normalised reply) holds exactly this page.
bool pageReadMatches(const std::uint8_t *reply, int count, const std::uint8_t *page);

// 0x0591: the baud rate and 4 zero bytes (eight zero bytes outside the list).
QByteArray fontSwitchPayload(int speedIndex);
// 0x0591: 4 zero bytes, page address (page x 256), the page's 256 bytes.
QByteArray fontPagePayload(int page, const std::uint8_t *data);
// A font page counts as written when the reply has 8 bytes and bytes 11-14 echo the address.
bool fontPageAccepted(const std::uint8_t *reply, int count, int page);

// 0x000F: the restart that brings the reader back to its normal speed after a font upload
// (serial number bytes zero).
QByteArray fontRestartPayload();

} // namespace q3l

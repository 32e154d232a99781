#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace q3l {

inline constexpr std::uint16_t kCmdIdentity = 0x0001;
inline constexpr std::uint16_t kCmdDeviceId = 0x0002;
inline constexpr std::uint16_t kCmdDeviceName = 0x0003;
inline constexpr std::uint16_t kCmdLineSettings = 0x0004;
inline constexpr std::uint16_t kCmdSystem = 0x000F;
inline constexpr std::uint16_t kCmdMemory = 0x001F;

inline constexpr int kBareReplyCount = 7;
inline constexpr int kShortReplyCount = 15; // an 8-byte answer
inline constexpr int kLongReplyCount = 23; // a 16-byte answer

// ---- Reboot and factory default (0x000F): the reader's serial number, 00 00 00, action.
enum class SystemAction : std::uint8_t { Reboot = 1, FactoryDefault = 2 };
QByteArray encodeSystemAction(quint32 deviceSerial, SystemAction action);

// ---- Reader line (0x0004): baud rate, parity, 8 data bits, 1 stop bit.
// The speeds of the speed lists, by index.
inline constexpr int kLineSpeedCount = 9;
// Speed of list entry index; any other index gives 115200.
quint32 lineSpeedForIndex(int index);
// 8 bytes: baud rate (32 bits), parity (0 none, 1 odd, 2 even), 8, 1, 0.
QByteArray encodeLineSettings(int speedIndex, int parityIndex);
// The link's text for that line, as its line-settings list writes it ("38400,n,8,1").
QString lineSettingsText(int speedIndex, int parityIndex);

// ---- Device ID (0x0002): the reader's serial number, the new ID, 00 00.
QByteArray encodeDeviceId(quint32 deviceSerial, quint16 newId);

// ---- Device name (0x0003): the write code, then 12 bytes of name filled with blanks.
inline constexpr int kDeviceNameBytes = 12;
inline constexpr int kNameWriteCodeBytes = 4;
// The write code from its 8 hexadecimal digits; nullopt for anything else.
std::optional<QByteArray> parseNameWriteCode(const QString &text);
// nameBytes: the encoded name in a 12-byte field, zero-filled after it; the fill is sent as
// blanks.
QByteArray encodeDeviceNameWrite(const QByteArray &writeCode, const QByteArray &nameBytes);

// ---- Identification record (0x0001 with 00 01 00 00 00 00 00 00, 16-byte answer).
QByteArray identityRequest();
struct IdentityRecord {
    quint16 modelCode = 0;
    quint16 deviceId = 0;
    quint16 version = 0;
    quint32 serial = 0;
    quint32 pidCid = 0;
};
// From a normalised reply (payload from byte 7); nullopt unless the count is 23.
std::optional<IdentityRecord> decodeIdentityRecord(const std::uint8_t *reply, int count);
// Texts of the identity panels and boxes.
QString identityVersionText(const IdentityRecord &record); // "S/N:%08X  ID:%d  VER:%04X"
QString identityPidCidText(quint32 pidCid); // "PID/CID:%08X"
QString eightDigitHex(quint32 value); // "%08X"

// ---- Memory chips (0x001F): FRAM and flash identifiers, 32 bits each.
struct MemoryIds {
    quint32 fram = 0;
    quint32 flash = 0;
};
std::optional<MemoryIds> decodeMemoryIds(const std::uint8_t *reply, int count);
QString framText(quint32 id);
QString flashText(quint32 id);
// The status text: FRAM text, three blanks, flash text.
QString memoryText(const MemoryIds &ids);

} // namespace q3l

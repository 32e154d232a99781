/*
 * Holds the byte layouts of the Common page's commands and the text shown for their replies.
 * Encoders build fixed-size payloads from the device serial, line settings, ID and name. Decoders
 * check a reply's length before reading fields at fixed offsets, and the text helpers turn the
 * numbers into labels. Multi-byte fields go through appendU16/appendU32 and readU16/readU32.
 */
#include "devicesettings.h"

#include <array>

#include <QRegularExpression>

#include "bytes.h"

namespace q3l {

namespace {
// Entry i matches item i of the speed list on the Common page.
constexpr std::array<quint32, kLineSpeedCount> kLineSpeeds = { 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600 };
} // namespace

QByteArray encodeSystemAction(quint32 deviceSerial, SystemAction action)
{
    QByteArray out;
    appendU32(out, deviceSerial);
    // Four serial bytes, three zero bytes, then the action byte: 8 bytes in all.
    out.append(3, '\0');
    out.append(static_cast<char>(action));
    return out;
}

quint32 lineSpeedForIndex(int index)
{
    // Any out-of-range index, such as -1 or 9, falls back to 115200.
    if (index < 0 || index >= kLineSpeedCount)
        return 115200;
    return kLineSpeeds[static_cast<std::size_t>(index)];
}

QByteArray encodeLineSettings(int speedIndex, int parityIndex)
{
    QByteArray out;
    appendU32(out, lineSpeedForIndex(speedIndex));
    out.append(static_cast<char>(parityIndex));
    // Fixed 8 data bits and 1 stop bit, then a zero byte; with the 4-byte speed and the parity
    // byte the payload is 8 bytes.
    out.append(static_cast<char>(8));
    out.append(static_cast<char>(1));
    out.append('\0');
    return out;
}

QString lineSettingsText(int speedIndex, int parityIndex)
{
    static const char parity[] = { 'n', 'o', 'e' };
    // A parity outside 0..2 is shown as 'n'.
    const char letter = parityIndex >= 0 && parityIndex < 3 ? parity[parityIndex] : 'n';
    return QStringLiteral("%1,%2,8,1").arg(lineSpeedForIndex(speedIndex)).arg(QLatin1Char(letter));
}

QByteArray encodeDeviceId(quint32 deviceSerial, quint16 newId)
{
    QByteArray out;
    appendU32(out, deviceSerial);
    appendU16(out, newId);
    appendU16(out, 0);
    return out;
}

std::optional<QByteArray> parseNameWriteCode(const QString &text)
{
    // Accepts exactly eight hex digits after trimming, otherwise nullopt. For example, "12ab34cd"
    // becomes the four bytes 0x12 0xAB 0x34 0xCD.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{8}$"));
    const QString trimmed = text.trimmed();
    if (!hex.match(trimmed).hasMatch())
        return std::nullopt;
    return QByteArray::fromHex(trimmed.toLatin1());
}

QByteArray encodeDeviceNameWrite(const QByteArray &writeCode, const QByteArray &nameBytes)
{
    // Trailing zero bytes are dropped and the rest is padded with spaces to kDeviceNameBytes; for
    // example, "ABC\0" becomes "ABC" followed by spaces.
    QByteArray name = nameBytes.left(kDeviceNameBytes);
    while (!name.isEmpty() && name.back() == '\0')
        name.chop(1);
    name.append(kDeviceNameBytes - name.size(), ' ');
    return writeCode.left(kNameWriteCodeBytes) + name;
}

QByteArray identityRequest()
{
    return QByteArray::fromHex("0001000000000000");
}

std::optional<IdentityRecord> decodeIdentityRecord(const std::uint8_t *reply, int count)
{
    // Fields start at byte 7; bytes 13 and 14 are not read.
    if (count != kLongReplyCount)
        return std::nullopt;
    IdentityRecord record;
    record.modelCode = readU16(reply, 7);
    record.deviceId = readU16(reply, 9);
    record.version = readU16(reply, 11);
    record.serial = readU32(reply, 15);
    record.pidCid = readU32(reply, 19);
    return record;
}

QString eightDigitHex(quint32 value)
{
    // Zero-padded and upper case: 0x1A2B gives "00001A2B".
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

QString identityVersionText(const IdentityRecord &record)
{
    // The version is shown as four upper-case hex digits; for example, 0x0102 gives "0102".
    return QStringLiteral("S/N:%1  ID:%2  VER:%3")
        .arg(eightDigitHex(record.serial))
        .arg(record.deviceId)
        .arg(QStringLiteral("%1").arg(record.version, 4, 16, QLatin1Char('0')).toUpper());
}

QString identityPidCidText(quint32 pidCid)
{
    return QStringLiteral("PID/CID:") + eightDigitHex(pidCid);
}

std::optional<MemoryIds> decodeMemoryIds(const std::uint8_t *reply, int count)
{
    if (count != kShortReplyCount)
        return std::nullopt;
    return MemoryIds { readU32(reply, 7), readU32(reply, 11) };
}

QString framText(quint32 id)
{
    // Each size is matched by two IDs. Any other ID is shown as "FRAM:" followed by its eight hex
    // digits.
    switch (id) {
    case 0x7FC22508:
    case 0x7FC22500:
        return QStringLiteral("FRAM=2Mb(256KB)");
    case 0x7FC22408:
    case 0x7FC22400:
        return QStringLiteral("FRAM=1Mb(128KB)");
    case 0x7FC22308:
    case 0x7FC22300:
        return QStringLiteral("FRAM=512Kb(64KB)");
    case 0x7FC22208:
    case 0x7FC22200:
        return QStringLiteral("FRAM=256Kb(32KB)");
    default:
        return QStringLiteral("FRAM:") + eightDigitHex(id);
    }
}

QString flashText(quint32 id)
{
    // Any unlisted ID is shown as "FLASH:" followed by its eight hex digits.
    switch (id) {
    case 0x00C84018:
        return QStringLiteral("FLASH=128Mb(16MB)");
    case 0x00C84017:
        return QStringLiteral("FLASH=64Mb(8MB)");
    case 0x00C84016:
        return QStringLiteral("FLASH=32Mb(4MB)");
    default:
        return QStringLiteral("FLASH:") + eightDigitHex(id);
    }
}

QString memoryText(const MemoryIds &ids)
{
    return framText(ids.fram) + QStringLiteral("   ") + flashText(ids.flash);
}

} // namespace q3l

/*
 * Encodes and decodes payloads for the CPU-card key command and the second SID key command, and
 * parses and formats the expiry text of the second SID key. Both encoders put the keys at fixed
 * offsets and pad them to their full sizes; the span functions give those same offsets so callers
 * can mask the key bytes.
 */
#include "cpukeys.h"

#include <QDate>
#include <QRegularExpression>

#include "bytes.h"

namespace q3l {

namespace {
// Appends exactly size bytes: bytes cut to size, then zero bytes for the shortfall, so a 5-byte
// key in a 16-byte slot gets 11 zeros.
void appendFixed(QByteArray &out, const QByteArray &bytes, int size)
{
    out.append(bytes.left(size));
    out.append(size - qMin<int>(size, bytes.size()), '\0');
}
} // namespace

// Offsets: application ID 0-1, file ID 2-3, key number 4, zeros 5-7, application key 8-23, SID key
// 24-31; these match cpuKeyKeyBytes.
QByteArray encodeCpuKey(const CpuApplication &app, const QByteArray &appKey, const QByteArray &sidKey)
{
    QByteArray out;
    appendU16(out, app.appId);
    appendU16(out, app.fileId);
    out.append(static_cast<char>(app.keyNumber));
    out.append(3, '\0');
    appendFixed(out, appKey, kCpuAppKeyBytes);
    appendFixed(out, sidKey, kSidKeyBytes);
    return out;
}

KeySpans cpuKeyKeyBytes()
{
    return { KeySpan { 8, kCpuAppKeyBytes }, KeySpan { 24, kSidKeyBytes } };
}

std::optional<CpuApplication> decodeCpuKey(const std::uint8_t *reply, int count)
{
    if (count != kCpuKeyReplyCount)
        return std::nullopt;
    // The payload starts at reply byte 7: application ID at 7, file ID at 9, key number at 11.
    return CpuApplication { readU16(reply, 7), readU16(reply, 9), reply[11] };
}

std::optional<Sid2Expiry> parseSid2Expiry(const QString &text)
{
    // Example: " 2022/7/1 8:05 " matches, giving year 2022, month 7, day 1, hour 8, minute 5.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{4})/(\\d{1,2})/(\\d{1,2})\\s+(\\d{1,2}):(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const Sid2Expiry e { m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(),
        m.captured(5).toInt() };
    // The pattern admits values such as month 13 or day 31 of February; QDate::isValid rejects
    // them, and year 0 is refused before it.
    if (e.year < 1 || !QDate::isValid(e.year, e.month, e.day) || e.hour > 23 || e.minute > 59)
        return std::nullopt;
    return e;
}

QString sid2ExpiryText(const Sid2Expiry &e)
{
    return QString::asprintf("%04d/%02d/%02d %02d:%02d", e.year, e.month, e.day, e.hour, e.minute);
}

// Offsets: year 0-1, month 2, day 3, hour 4, minute 5, mode 6, zero 7, key 8-15; these match
// sid2KeyBytes.
QByteArray encodeSid2(const Sid2Expiry &expiry, int mode, const QByteArray &key)
{
    QByteArray out;
    appendU16(out, static_cast<std::uint16_t>(expiry.year));
    out.append(static_cast<char>(expiry.month));
    out.append(static_cast<char>(expiry.day));
    out.append(static_cast<char>(expiry.hour));
    out.append(static_cast<char>(expiry.minute));
    out.append(static_cast<char>(mode));
    out.append('\0');
    appendFixed(out, key, kSidKeyBytes);
    return out;
}

KeySpans sid2KeyBytes()
{
    return { KeySpan { 8, kSidKeyBytes } };
}

std::optional<Sid2Expiry> decodeSid2(const std::uint8_t *reply, int count)
{
    if (count != kSid2ReplyCount)
        return std::nullopt;
    // The values are taken as sent, without the range checks that parseSid2Expiry applies.
    return Sid2Expiry { readU16(reply, 7), reply[9], reply[10], reply[11], reply[12] };
}

} // namespace q3l

/*
 * Converts the workstation time, the reader's clock record and the reader's display setting into
 * and out of their byte forms, and formats both clocks as text. Each decoder reads fields that
 * start at reply byte 7 and returns nullopt for any other count.
 */
#include "clockdisplay.h"

#include "bytes.h"

namespace q3l {

ClockStamp clockStampFrom(const QDateTime &time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    ClockStamp stamp;
    stamp.year = static_cast<quint16>(date.year());
    stamp.month = static_cast<quint16>(date.month());
    stamp.day = static_cast<quint16>(date.day());
    stamp.hour = static_cast<quint16>(clock.hour());
    stamp.minute = static_cast<quint16>(clock.minute());
    stamp.second = static_cast<quint16>(clock.second());
    stamp.millisecond = static_cast<quint16>(clock.msec());
    return stamp;
}

QString formatClockStamp(const ClockStamp &s)
{
    // Milliseconds are kept in the stamp but not shown.
    return QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", s.year, s.month, s.day, s.hour, s.minute, s.second);
}

QByteArray encodeClock(const ClockStamp &s)
{
    QByteArray out;
    appendU16(out, s.year);
    for (const quint16 field : { s.month, s.day, s.hour, s.minute, s.second })
        out.append(static_cast<char>(field & 0xFF));
    out.append('\0');
    return out;
}

std::optional<DeviceClock> decodeClock(const std::uint8_t *reply, int count)
{
    if (count != kClockReplyCount)
        return std::nullopt;
    DeviceClock clock;
    // The year takes bytes 7-8, so the byte fields start at 9.
    clock.year = readU16(reply, 7);
    clock.month = reply[9];
    clock.day = reply[10];
    clock.hour = reply[11];
    clock.minute = reply[12];
    clock.second = reply[13];
    clock.extra = reply[14];
    return clock;
}

QString formatDeviceClock(const DeviceClock &c)
{
    return QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d (%d)", c.year, c.month, c.day, c.hour, c.minute, c.second, c.extra);
}

QByteArray encodeDisplaySettings(const DisplaySettings &s)
{
    QByteArray out;
    out.reserve(kDisplayBytes);
    // Five list indexes of one byte each, then flags, delay, UID type and the two backlight levels
    // make 10 bytes; the rest is zero padding up to 16.
    for (const int index : { s.language, s.encoding, s.dateMode, s.hourMode, s.showMode })
        out.append(static_cast<char>(index));
    // The mask is 0xE7, so 0x1B is sent as 0x03.
    out.append(static_cast<char>(s.showFlags & kShowFlagMask));
    out.append(static_cast<char>(s.showDelay));
    out.append(static_cast<char>(s.uidType));
    out.append(static_cast<char>(s.lcdBacklightOn));
    out.append(static_cast<char>(s.lcdBacklightOff));
    out.append(kDisplayBytes - static_cast<int>(out.size()), '\0');
    return out;
}

std::optional<DisplaySettings> decodeDisplaySettings(const std::uint8_t *reply, int count)
{
    if (count != kDisplayReplyCount)
        return std::nullopt;
    // A count of 23 covers bytes 7-22; only the first 10 of them are read.
    const std::uint8_t *p = reply + 7;
    DisplaySettings s;
    s.language = p[0];
    s.encoding = p[1];
    s.dateMode = p[2];
    s.hourMode = p[3];
    s.showMode = p[4];
    s.showFlags = p[5];
    s.showDelay = p[6];
    s.uidType = p[7];
    s.lcdBacklightOn = p[8];
    s.lcdBacklightOff = p[9];
    return s;
}

} // namespace q3l

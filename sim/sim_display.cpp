/*
 * Simulates the reader's keypad, clock, display settings, titles and status-text table, keeping
 * all of it in one DisplayState per reader. The handlers that addDisplayHandlers registers take
 * the request payload and answer from that state. Most go through storedBlock, where an empty
 * payload reads, a payload of the exact length replaces, and any other length gets a bare
 * acknowledge. The clock is never stored as a running value: setClock records the time it was set
 * to and a steady-clock instant, and readerClock adds the whole seconds since then. startDisplay
 * fills the state with its power-up values.
 */
#include "sim_display.h"

#include <QCommandLineParser>

#include "bytes.h"
#include "readerlogic.h"

namespace q3l::sim {

namespace {

constexpr int kSettingBytes = 16;
constexpr int kStatusSlotBytes = 16;
// 24 slots of 16 bytes give 384 bytes, the only write length command 0x0592 accepts.
constexpr int kStatusTableBytes = 24 * kStatusSlotBytes;
constexpr int kTextHeaderBytes = 8;
constexpr int kTextFieldBytes = 128;
constexpr int kClockBytes = 8;

// Cuts the bytes to size or pads them with zero bytes; for example "Entry" at 16 becomes 5 text
// bytes and 11 zeros. A text of 16 bytes or more gets no zero after it.
QByteArray zeroFilled(const QByteArray &bytes, int size)
{
    QByteArray out = bytes.left(size);
    out.append(size - static_cast<int>(out.size()), '\0');
    return out;
}

// A stored block: an empty payload reads it, one of the block's size writes it; the reply is
// the block. Any other length is acknowledged and changes nothing.
std::optional<QByteArray> storedBlock(QByteArray &block, const QByteArray &payload, int size)
{
    if (payload.isEmpty())
        return block;
    if (payload.size() != size)
        return QByteArray();
    block = payload;
    return block;
}

QByteArray clockRecord(const QDateTime &time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    QByteArray out;
    appendU16(out, static_cast<std::uint16_t>(date.year()));
    // After the 2-byte year, month, day, hour, minute and second take one byte each, so with the
    // weekday the record is 8 bytes.
    for (const int field : { date.month(), date.day(), clock.hour(), clock.minute(), clock.second() })
        out.append(static_cast<char>(field));
    // Qt numbers Monday 1 to Sunday 7; the modulo turns Sunday into 0 and leaves Monday to
    // Saturday as 1 to 6.
    out.append(static_cast<char>(date.dayOfWeek() % 7)); // 0 = Sunday
    return out;
}

void setClock(DisplayState &state, const QDateTime &time)
{
    state.clockSetTo = time;
    // A steady clock is used, so a change to the host's wall clock does not move the reader's
    // clock.
    state.clockSetAt = std::chrono::steady_clock::now();
}

// 0x0301 keypad setting.
std::optional<QByteArray> keypad(HandlerContext &context)
{
    return storedBlock(context.reader.display.keypad, context.request.payload, kSettingBytes);
}

// 0x0502 display setting.
std::optional<QByteArray> displaySettings(HandlerContext &context)
{
    return storedBlock(context.reader.display.display, context.request.payload, kSettingBytes);
}

// 0x0592 status-text table.
std::optional<QByteArray> statusTexts(HandlerContext &context)
{
    return storedBlock(context.reader.display.statusTexts, context.request.payload, kStatusTableBytes);
}

// 0x0501 clock: an empty payload reads it (with the weekday as byte 7), an 8-byte record
// sets it. A date that does not exist is acknowledged and changes nothing.
std::optional<QByteArray> clock(HandlerContext &context)
{
    DisplayState &state = context.reader.display;
    const QByteArray &payload = context.request.payload;
    if (payload.isEmpty())
        return clockRecord(readerClock(state));
    if (payload.size() != kClockBytes)
        return QByteArray();
    const auto *p = reinterpret_cast<const std::uint8_t *>(payload.constData());
    // Byte 7, the weekday, is ignored when setting; the reply works it out again from the date.
    const QDate date(readU16(p, 0), p[2], p[3]);
    const QTime time(p[4], p[5], p[6]);
    if (!date.isValid() || !time.isValid())
        return QByteArray();
    setClock(state, QDateTime(date, time));
    return clockRecord(readerClock(state));
}

// 0x0503 titles and messages: titles #1 and #2 are kept and answered with the header and the
// text field, written or read; the message (slot 3) is answered with the header.
std::optional<QByteArray> displayText(HandlerContext &context)
{
    const QByteArray &payload = context.request.payload;
    if (payload.size() != kTextHeaderBytes && payload.size() != kTextHeaderBytes + kTextFieldBytes)
        return QByteArray();
    const QByteArray header = payload.left(kTextHeaderBytes);
    const std::uint16_t slot = readU16(reinterpret_cast<const std::uint8_t *>(header.constData()), 0);
    if (slot == 3)
        return header;
    // Only slots 0 and 1 index titles[]. Slot 2 and any slot above 3 get a bare acknowledge, which
    // keeps the index in range.
    if (slot > 1)
        return QByteArray();
    QByteArray &title = context.reader.display.titles[slot];
    // A header-only payload reads the title, and a header with a text field replaces it first.
    // Either way the reply is the header plus the stored 128 bytes.
    if (payload.size() > kTextHeaderBytes)
        title = payload.mid(kTextHeaderBytes);
    return header + title;
}

// 0x0513 short message: shown and acknowledged.
std::optional<QByteArray> shortMessage(HandlerContext &)
{
    return QByteArray();
}

} // namespace

QByteArray defaultKeypad()
{
    return QByteArray::fromHex("000000050500000A140500051E000000");
}

QByteArray defaultDisplaySettings()
{
    return QByteArray::fromHex("0001000000031E001405000000000000");
}

QByteArray defaultStatusTexts()
{
    // Each text is cut or padded to one 16-byte slot, so these 24 texts make the 384-byte table.
    static const char *const texts[]
        = { "Entry", "Exit", "On duty", "Off duty", "On leave", "Off leave", "On overtime", "Off overtime", "Entry authorize",
              "Exit authorize", "Punch card", "Partol sucess", "Disable card", "Invalid card", "Invalid door", "Invalid timezone",
              "Re-Entry", "Re-Exit", "Invalid PIN", "Invalid PIN lock", "Invalid date", "Card failure", "LOG error", "LOG warn" };
    QByteArray out;
    for (const char *text : texts)
        out += zeroFilled(QByteArray(text), kStatusSlotBytes);
    return out;
}

QDateTime readerClock(const DisplayState &state)
{
    // duration_cast truncates, so partial seconds are dropped; for example, 2.9 s elapsed advances
    // the clock by 2 s.
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - state.clockSetAt);
    return state.clockSetTo.addSecs(elapsed.count());
}

void addDisplayHandlers(HandlerTable &table)
{
    table.emplace(kCmdKeypad, keypad);
    table.emplace(kCmdClock, clock);
    table.emplace(kCmdDisplaySettings, displaySettings);
    table.emplace(kCmdDisplayText, displayText);
    table.emplace(kCmdShortMessage, shortMessage);
    table.emplace(kCmdStatusTexts, statusTexts);
}

void startDisplay(Reader &reader, const BusOptions &)
{
    DisplayState &state = reader.display;
    state.keypad = defaultKeypad();
    state.display = defaultDisplaySettings();
    state.statusTexts = defaultStatusTexts();
    // Titles are padded to 128 bytes, the same length as the text field displayText stores on a
    // write.
    state.titles[0] = zeroFilled(QByteArrayLiteral("    WELCOME"), kTextFieldBytes);
    state.titles[1] = zeroFilled(QByteArrayLiteral("OFFICE"), kTextFieldBytes);
    const QDateTime now = QDateTime::currentDateTime();
    // Milliseconds are dropped, so the clock starts on a whole second, as a set from an 8-byte
    // record would.
    setClock(state, QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
}

void addDisplayOptions(QCommandLineParser &) { }

bool applyDisplayOptions(const QCommandLineParser &, BusOptions &, QString *)
{
    return true;
}

} // namespace q3l::sim

#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include "readertext.h"

namespace q3l {

// Display text command (0x0503): an 8-byte header, and a 128-byte text field for a write.
inline constexpr std::uint16_t kCmdDisplayText = 0x0503;
inline constexpr int kTextHeaderBytes = 8;
inline constexpr int kTextFieldBytes = 128;
inline constexpr int kTitleReplyCount = 7 + kTextHeaderBytes + kTextFieldBytes; // 143
inline constexpr int kMessageReplyCount = 7 + kTextHeaderBytes; // 15

enum TextSlot : quint16 { SlotTitle1 = 0, SlotTitle2 = 1, SlotMessage = 3 };

// Signal bits of a message (display text and short message alike).
enum MessageSignal : std::uint8_t { MessageBeep = 0x01, MessageLedGreen = 0x02, MessageLedRed = 0x04 };
// Show time that keeps a message on the screen.
inline constexpr quint16 kShowAlways = 0xFFFF;

// Titles and status texts sent as UTF-16 lose blanks and control characters at both ends;
// sent in the code page they go as typed. Messages and names are never trimmed.
QString trimmedForUnicode(const QString &text, bool unicode);

// Header + text field (136 bytes): writes title #1 or #2.
QByteArray encodeTitleWrite(TextSlot slot, const QByteArray &field);
// Header only: reads title #1 or #2.
QByteArray encodeTitleRead(TextSlot slot);
// Header with signals and show time + text field: shows the message.
QByteArray encodeShowMessage(std::uint8_t signalBits, quint16 showTime, const QByteArray &field);
// Header only: switches the message off.
QByteArray encodeOffMessage();
// The title of a title reply (header and 128-byte field), up to the first zero inside the
// field; nullopt unless the count is 143.
std::optional<QString> decodeTitleReply(const std::uint8_t *reply, int count, ReaderTextForm form);

// Display actions (command 0x0201 with a 16- or 80-byte payload): the reader shows an access
// event with a holder number, a card UID or a name.
inline constexpr std::uint16_t kCmdDisplayAction = 0x0201;
inline constexpr int kDisplayActionReplyCount = 7;
inline constexpr int kDisplayActionCount = 13;
inline constexpr int kCardUidBytes = 8;
inline constexpr int kNameFieldBytes = 64;

// Action code of list entry index. "Name" sends each entry's own code; "Holder" and "UID"
// send 0 for entries 9-12 ("Punch Card" to "Black List").
quint16 displayActionCode(int index, bool nameRequest);
// The card UID box: its text (blanks around it ignored) filled up with "0" to 16 digits, read
// as eight two-digit hexadecimal pieces from the left, so a short text ends in zeros. nullopt
// when a piece is not hexadecimal or the text is longer than 16 characters.
std::optional<QByteArray> parseCardUid(const QString &text);
// The pieces last to first, as "UID" sends them (and the card test reads a UID).
QByteArray reversedUid(const QByteArray &uid);
// 16 bytes: action code, 0x0005, holder number, card UID (8 bytes, already in sending order).
QByteArray encodeDisplayAction(quint16 code, quint32 holder, const QByteArray &uid);
// 80 bytes: the same, then the 64-byte name field.
QByteArray encodeDisplayNameAction(quint16 code, quint32 holder, const QByteArray &uid, const QByteArray &nameField);

// Short message (command 0x0513, 24 bytes): signal bits, LED, beep and message times, and the
// first 16 bytes of the text (whole characters, zeros after).
inline constexpr std::uint16_t kCmdShortMessage = 0x0513;
inline constexpr int kShortMessageTextBytes = 16;
inline constexpr int kShortMessageReplyCount = 7;
// The text part: the longest beginning of the text in whole characters that fits 16 bytes.
EncodedText shortMessageText(const QString &text, ReaderTextForm form);
QByteArray encodeShortMessage(std::uint8_t signalBits, quint16 ledTime, quint16 beepTime, quint16 messageTime, const QByteArray &text);

} // namespace q3l

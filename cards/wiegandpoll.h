#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace q3l {

inline constexpr std::uint16_t kCmdWieChannel2Id = 0x0211;
inline constexpr std::uint16_t kCmdWiePoll = 0x0101;
inline constexpr std::uint16_t kCmdWieOutputs = 0x1001;
inline constexpr int kWieChannel2ReplyCount = 15;

// 8 bytes: 01 (store), the ID (big-endian), zeros.
QByteArray wieChannel2IdPayload(quint16 id);

// The second Wiegand channel as the reader reports it: its own serial number and bus ID.
struct WieChannel2 {
    quint32 serial = 0;
    quint16 id = 0;
};
// Count 15: serial in reply bytes 7-10, ID in bytes 12-13 (byte 11 is not used).
std::optional<WieChannel2> decodeWieChannel2(const std::uint8_t *reply, int count);
QString wieSerialText(quint32 serial); // "%08X"
QString wieIdText(quint16 id); // "%04d"

// A poll reply: above count 14 the reader answered with its status; above 22 it reports a
// read.
inline constexpr int kPollStatusAbove = 14;
inline constexpr int kPollReadAbove = 22;

// A card or keypad entry reported by a poll.
struct PollRead {
    int panel = -1; // 0-3 for CH1-CH4; -1: a channel the test does not show
    QString text; // "UID:" and 16 hex digits, or "KEY:" and the keys
};
// nullopt unless the count is above 22. Byte 7 = 16 marks a keypad entry, byte 9 is the
// channel (0 or 1 CH1, 2 CH2, 4 CH3, 8 CH4); bytes 15-22 hold the UID (shown from byte 22
// down) or keys 1-8, bytes 23-30 keys 9-16 when the count is above 30. Keys end at a zero.
std::optional<PollRead> decodePollRead(const std::uint8_t *reply, int count);
// Panel of a channel byte: 0-3, or -1.
int pollChannelPanel(std::uint8_t channel);

// The outputs the "DO Test" option pulses for a read on a panel, as a mask of DO1-DO4
// (bit 0 = DO1): CH1 DO1 and DO2 on a two-output model, else DO1 and DO3; CH2 DO2 and DO4;
// 0 for the other channels.
quint8 pulsedOutputs(int panel, int deviceIoCount);

// 8 bytes: 00 00, the mask of the outputs to switch on (big-endian), zeros.
QByteArray wieOutputsPayload(quint16 mask);

} // namespace q3l

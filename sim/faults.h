#pragma once

// Misbehaviour on demand: which replies are spoiled, and how a reply is turned into the
// writes that go onto the line. Transports only carry out the writes.

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

namespace q3l::sim {

enum class FaultKind : std::uint8_t {
    Silent, // no reply at all
    BadCrc, // the reply claims a CRC and carries a wrong one
    Noise, // bytes other than 0x06 before the reply
    Stray06, // a 0x06 and two length bytes before the reply: the collector starts a frame too early
    Split, // the reply in several writes with pauses between them
    Trailing, // extra bytes right behind the reply, in the same write
    Delay, // the reply held back for a while
    Ack, // a bare acknowledge (no payload) in place of the reply
    Babble, // no reply, but noise bytes every 100 ms for 8 s: the line never falls silent
};

struct FaultRule {
    FaultKind kind = FaultKind::Silent;
    std::optional<std::uint16_t> command; // only this command, or every command
    std::uint64_t every = 1; // the k-th, 2k-th, ... request of the command
    int delayMs = 0; // for Delay

    // Whether the rule hits the sequence-th request (1-based) of a command.
    bool hits(std::uint16_t requestCommand, std::uint64_t sequence) const;
};

// "KIND[,cmd=HEX][,every=K]" with KIND one of silent, badcrc, noise, stray06, split,
// trailing, ack, babble, delay=MS. On failure returns nullopt and says why in *error.
std::optional<FaultRule> parseFaultRule(const QString &text, QString *error = nullptr);

// The faults in force for one reply.
struct FaultSet {
    bool silent = false;
    bool badCrc = false;
    bool noise = false;
    bool stray06 = false;
    bool split = false;
    bool trailing = false;
    bool ack = false;
    bool babble = false;
    int delayMs = 0; // the longest delay of the rules that hit

    bool any() const { return silent || badCrc || noise || stray06 || split || trailing || ack || babble || delayMs > 0; }
    friend bool operator==(const FaultSet &, const FaultSet &) = default;
};

FaultSet selectFaults(const std::vector<FaultRule> &rules, std::uint16_t command, std::uint64_t sequence);

inline constexpr int kSplitGapMs = 30;
inline constexpr int kSplitPieces = 3;
inline constexpr int kBabbleGapMs = 100;
inline constexpr int kBabbleSteps = 80;
// None of these is 0x06, so the collector skips them.
inline const QByteArray kNoiseBytes = QByteArray::fromHex("00FF55");
// 0x06 and a length of 0x7FFF: longer than any reply, so the false frame never completes.
inline const QByteArray kStrayPrefix = QByteArray::fromHex("067FFF");
inline const QByteArray kTrailingBytes = QByteArray::fromHex("00FF00");

// One write onto the line, waitMs after the previous one (or after the request).
struct WriteStep {
    int waitMs = 0;
    QByteArray bytes;
    friend bool operator==(const WriteStep &, const WriteStep &) = default;
};
using Delivery = std::vector<WriteStep>;

// The reply with its CRC bit set and a CRC that does not match (a CRC is added when the
// reply had none).
QByteArray withWrongCrc(const QByteArray &reply);
// The reply cut down to a bare acknowledge: same mode word, command and address, no payload.
QByteArray withoutPayload(const QByteArray &reply);

// How a reply goes out under the given faults; empty when it is not sent at all.
Delivery shapeReply(const QByteArray &reply, const FaultSet &faults);

} // namespace q3l::sim

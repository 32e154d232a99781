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
    Flip, // the last payload byte of the reply inverted, its CRC (if any) still right
    Reset, // the connection dropped instead of the reply (TCP); silence on the pseudo-terminal
    Cut, // the reply's payload cut to its first cutTo bytes, its CRC (if any) still right
};

struct FaultRule {
    FaultKind kind = FaultKind::Silent;
    std::optional<std::uint16_t> command; // only this command, or every command
    std::uint64_t every = 1; // the k-th, 2k-th, ... request of the command
    int delayMs = 0; // for Delay
    int cutTo = 0; // for Cut
    std::optional<std::uint32_t> page; // only requests for this page (upload commands)
    std::uint64_t times = 0; // hits at most this often (0: no limit)
    std::uint64_t used = 0; // hits so far

    // Whether the rule hits the sequence-th request (1-based) of a command, for a page when
    // the request names one.
    bool hits(std::uint16_t requestCommand, std::uint64_t sequence, std::optional<std::uint32_t> requestPage = std::nullopt) const;
};

// "KIND[,cmd=HEX][,every=K][,page=N][,times=T]" with KIND one of silent, badcrc, noise,
// stray06, split, trailing, ack, babble, flip, reset, cut=N, delay=MS. On failure returns
// nullopt and says why in *error.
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
    bool flip = false;
    bool reset = false;
    int cutTo = -1; // payload bytes kept; -1: the whole payload
    int delayMs = 0; // the longest delay of the rules that hit

    bool any() const
    {
        return silent || badCrc || noise || stray06 || split || trailing || ack || babble || flip || reset || cutTo >= 0 || delayMs > 0;
    }
    friend bool operator==(const FaultSet &, const FaultSet &) = default;
};

// Counts the hits of rules limited by times.
FaultSet selectFaults(
    std::vector<FaultRule> &rules, std::uint16_t command, std::uint64_t sequence, std::optional<std::uint32_t> page = std::nullopt);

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

// The reply with the last byte of its payload inverted (its CRC made right again).
QByteArray withFlippedByte(const QByteArray &reply);
// The reply with its payload cut to its first keep bytes (length and CRC made right again).
QByteArray withPayloadCut(const QByteArray &reply, int keep);

// How a reply goes out under the given faults; empty when it is not sent at all (a reset
// fault is carried out by the transport).
Delivery shapeReply(const QByteArray &reply, const FaultSet &faults);

} // namespace q3l::sim

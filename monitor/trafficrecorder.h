#pragma once

// The traffic monitor's record: every frame and every stray byte of the transactions it is
// attached to, in order, in a ring of the last entries. Key bytes never enter it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include "frame.h"
#include "traffic.h"
#include "transaction.h"

namespace q3l {

enum class TrafficDirection : std::uint8_t { Tx, Rx };

// A frame's entry carries how its exchange ended; a raw entry says why its bytes were not
// part of a frame.
enum class TrafficOutcome : std::uint8_t {
    Ok,
    Timeout,
    CrcError,
    SendFailed,
    Late, // a reply after its deadline, or bytes that waited on the link before a request
    NoiseSkipped, // bytes before the reply's 0x06
    Trailing, // bytes behind a complete reply, dropped
    Incomplete, // a frame begun (by a 0x06) that never completed
};
inline constexpr int kTrafficOutcomeCount = 8;

enum class CrcState : std::uint8_t { None, Ok, Bad };

struct TrafficEntry {
    quint64 sequence = 0;
    qint64 msecsSinceEpoch = 0;
    TrafficDirection direction = TrafficDirection::Tx;
    bool frame = true; // false: raw bytes that were not part of a frame
    TrafficOutcome outcome = TrafficOutcome::Ok;
    QString link;
    // A request's addressing; for a reply the address it carries (same kind as the request's).
    Addressing addressing;
    std::optional<std::uint16_t> command; // the exchange's command (none for bytes of no known exchange)
    QByteArray bytes; // as on the wire, key bytes zeroed
    KeySpans keys; // positions of key bytes (and of a key frame's CRC) in bytes
    int payloadOffset = 0;
    int payloadLength = 0;
    CrcState crc = CrcState::None;

    QByteArray payload() const { return bytes.mid(payloadOffset, payloadLength); }
};

// "%02X " per byte from..from+length, key bytes as "**", without the last blank.
QString maskedHex(const TrafficEntry &entry, int from, int length);
QString payloadHex(const TrafficEntry &entry);
QString bytesHex(const TrafficEntry &entry);

struct TrafficFilter {
    std::optional<std::uint16_t> command;
    std::optional<TrafficOutcome> outcome;
    bool matches(const TrafficEntry &entry) const;
};

class TrafficRecorder;

// Turns one transaction's exchanges into entries: the observer a recorder puts on each
// transaction it is attached to.
class TrafficTap : public TrafficObserver
{
public:
    TrafficTap(TrafficRecorder &recorder, std::function<QString()> linkName);

    void staleBytes(const QByteArray &bytes) override;
    void frameSent(const QByteArray &frame, const Addressing &addressing, std::uint16_t command, const KeySpans &keys) override;
    void bytesReceived(const QByteArray &chunk) override;
    void exchangeEnded(ExchangeEnd end) override;

private:
    TrafficEntry rawEntry(TrafficOutcome outcome, QByteArray bytes, qint64 when) const;
    TrafficEntry replyEntry(QByteArray frame, qint64 when) const;
    void flushNoise();
    void finish(ExchangeEnd end);

    TrafficRecorder &m_recorder;
    std::function<QString()> m_linkName;
    bool m_active = false;
    TrafficEntry m_request;
    std::optional<std::uint16_t> m_lastCommand;
    std::vector<TrafficEntry> m_received;
    ReplyCollector m_collector;
    bool m_complete = false;
    QByteArray m_noise;
    qint64 m_noiseSince = 0;
    QByteArray m_partial;
    qint64 m_partialSince = 0;
    QByteArray m_trailing;
    qint64 m_trailingSince = 0;
};

class TrafficRecorder
{
public:
    static constexpr int kCapacity = 10000;

    explicit TrafficRecorder(int capacity = kCapacity);
    ~TrafficRecorder();
    TrafficRecorder(const TrafficRecorder &) = delete;
    TrafficRecorder &operator=(const TrafficRecorder &) = delete;

    // Records the traffic of this transaction; linkName says, when a request goes out, which
    // link it goes over ("COM5 19200,e,8,1", "192.168.3.7:8887").
    void attach(Transaction &transaction, std::function<QString()> linkName);
    void detach(Transaction &transaction);

    // Off: the transactions are not observed at all (they run as if no recorder existed).
    void setRecording(bool on);
    bool isRecording() const { return m_recording; }

    int size() const { return m_size; }
    int capacity() const { return m_capacity; }
    // Entry index 0 is the oldest kept.
    const TrafficEntry &at(int index) const;
    // Sequence number the next entry gets; the entries kept are [nextSequence - size, nextSequence).
    quint64 nextSequence() const { return m_nextSequence; }
    QList<TrafficEntry> entries() const;
    QList<TrafficEntry> entriesFrom(quint64 sequence) const;
    void clear();

    // Milliseconds since the epoch; replaceable for tests.
    std::function<qint64()> clock;

    // Adds one finished entry (numbered here).
    void append(TrafficEntry entry);

private:
    struct Attachment {
        QPointer<Transaction> transaction;
        std::unique_ptr<TrafficTap> tap;
    };
    std::vector<Attachment> m_attachments;
    std::vector<TrafficEntry> m_ring;
    int m_capacity;
    int m_head = 0; // index of the oldest entry
    int m_size = 0;
    quint64 m_nextSequence = 0;
    bool m_recording = true;
};

} // namespace q3l

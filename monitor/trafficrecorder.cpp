/*
 * Records serial traffic in layers. TrafficTap watches one Transaction. frameSent opens an
 * exchange and builds its request entry. bytesReceived uses a frame collector to split the
 * incoming bytes into noise, a reply frame, incomplete frames and trailing bytes. finish, reached
 * through exchangeEnded or through a new request, stamps the outcome and appends the request and
 * then its pieces to the recorder. TrafficRecorder keeps the entries in a fixed-capacity ring with
 * ever-growing sequence numbers, and it installs each tap as its transaction's observer only while
 * recording is on. maskedHex and TrafficFilter serve the views.
 */
#include "trafficrecorder.h"

#include <QDateTime>

#include <algorithm>

#include "bytes.h"

namespace q3l {

QString maskedHex(const TrafficEntry &entry, int from, int length)
{
    const int size = static_cast<int>(entry.bytes.size());
    // from is clamped to [0, size] and the end to [from, size], so offsets out of range or a
    // negative length give a shorter or empty string: with size 10, from 8 and length 5, only
    // bytes 8 and 9 are printed.
    from = std::clamp(from, 0, size);
    const int to = std::clamp(from + length, from, size);
    QString text;
    text.reserve((to - from) * 3);
    static const char digits[] = "0123456789ABCDEF";
    for (int i = from; i < to; ++i) {
        if (i > from)
            text += QLatin1Char(' ');
        bool key = false;
        // A byte inside any key span prints as "**", so key bytes never reach the views or the
        // exports.
        for (const KeySpan &span : entry.keys) {
            if (i >= span.offset && i < span.offset + span.length) {
                key = true;
                break;
            }
        }
        if (key) {
            text += QLatin1String("**");
        } else {
            const auto byte = static_cast<std::uint8_t>(entry.bytes.at(i));
            // The high nibble comes first: byte 0x3A gives "3A".
            text += QLatin1Char(digits[byte >> 4]);
            text += QLatin1Char(digits[byte & 0x0F]);
        }
    }
    return text;
}

QString payloadHex(const TrafficEntry &entry)
{
    return maskedHex(entry, entry.payloadOffset, entry.payloadLength);
}

QString bytesHex(const TrafficEntry &entry)
{
    return maskedHex(entry, 0, static_cast<int>(entry.bytes.size()));
}

bool TrafficFilter::matches(const TrafficEntry &entry) const
{
    // An unset field matches every entry; a set command also rejects entries that have no command,
    // since an empty optional never equals a value.
    if (command && entry.command != command)
        return false;
    if (outcome && entry.outcome != *outcome)
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------------

TrafficTap::TrafficTap(TrafficRecorder &recorder, std::function<QString()> linkName)
    : m_recorder(recorder)
    , m_linkName(std::move(linkName))
{ }

void TrafficTap::staleBytes(const QByteArray &bytes)
{
    // Bytes that came after their exchange had ended: they belong to the one before.
    TrafficEntry entry = rawEntry(TrafficOutcome::Late, bytes, m_recorder.clock());
    // finish has already reset m_request, so rawEntry left the command and link empty; they are
    // filled in again here from the last request and the current link.
    entry.command = m_lastCommand;
    entry.link = m_linkName ? m_linkName() : QString();
    m_recorder.append(std::move(entry));
}

void TrafficTap::frameSent(const QByteArray &frame, const Addressing &addressing, std::uint16_t command, const KeySpans &keys)
{
    // A new request while one is still open ends the old one as a time-out, so its entries are
    // recorded before the state is reset.
    if (m_active)
        finish(ExchangeEnd::Timeout);
    m_active = true;
    m_complete = false;
    m_collector.reset();
    m_received.clear();
    m_noise.clear();
    m_partial.clear();
    m_trailing.clear();

    TrafficEntry &request = m_request;
    request = TrafficEntry();
    request.msecsSinceEpoch = m_recorder.clock();
    request.direction = TrafficDirection::Tx;
    request.link = m_linkName ? m_linkName() : QString();
    request.addressing = addressing;
    request.command = command;
    request.bytes = frame;
    request.keys = keys;
    request.payloadOffset = requestPayloadOffset(addressing);
    // Payload length is the frame size minus the header and, with CRC, minus 2 bytes, and never
    // below 0: a 20-byte frame with payload offset 9 and CRC has 9 payload bytes.
    request.payloadLength = std::max(0, static_cast<int>(frame.size()) - request.payloadOffset - (addressing.crc ? 2 : 0));
    // A request sent with CRC is marked Ok without being checked.
    request.crc = addressing.crc ? CrcState::Ok : CrcState::None;
    // Kept after finish, so that staleBytes can tag late bytes with this command.
    m_lastCommand = command;
}

void TrafficTap::bytesReceived(const QByteArray &chunk)
{
    // Outside an exchange the request fields have been reset, so this entry has no command or
    // address.
    if (!m_active) {
        // Nothing was asked: whatever comes is not part of an exchange.
        TrafficEntry entry = rawEntry(TrafficOutcome::Late, chunk, m_recorder.clock());
        entry.link = m_linkName ? m_linkName() : QString();
        m_recorder.append(std::move(entry));
        return;
    }
    const qint64 now = m_recorder.clock();
    const int size = static_cast<int>(chunk.size());
    int at = 0;
    // Feeding stops once a reply is complete; whatever is left of the chunk becomes trailing
    // bytes.
    while (at < size && !m_complete) {
        // The same collector the transaction uses, fed the same bytes, finds the same frame.
        const int before = m_collector.count();
        const bool done = m_collector.feed(static_cast<std::uint8_t>(chunk.at(at)));
        const int after = m_collector.count();
        // The collector stayed empty, so this byte did not start a frame; it joins a noise run
        // timed from its first byte.
        if (before == 0 && after == 0) {
            if (m_noise.isEmpty())
                m_noiseSince = now;
            m_noise.append(chunk.at(at++));
            continue;
        }
        // The first byte of a frame ends any noise run, so the noise entry comes before the frame
        // in the record.
        if (before == 0) {
            flushNoise();
            m_partialSince = now;
        }
        // The rest of a begun frame goes in as one piece, up to its last byte.
        int end = at + 1;
        bool complete = done;
        bool dropped = after == 0;
        // Feeds until the frame completes, the collector drops it (its count falls back to 0), or
        // the chunk ends; a frame cut at the chunk's end carries on in the next call, where before
        // is no longer 0.
        while (!complete && !dropped && end < size) {
            complete = m_collector.feed(static_cast<std::uint8_t>(chunk.at(end)));
            dropped = m_collector.count() == 0;
            ++end;
        }
        // m_partial may already hold the part of this frame that came in earlier chunks.
        m_partial.append(chunk.constData() + at, end - at);
        at = end;
        if (dropped) {
            // A begun frame ran to the buffer's size without completing: dropped whole.
            m_received.push_back(rawEntry(TrafficOutcome::Incomplete, m_partial, m_partialSince));
            m_partial.clear();
        } else if (complete) {
            // A reply is stamped with the arrival time of its last chunk.
            m_received.push_back(replyEntry(m_partial, now));
            m_partial.clear();
            m_complete = true;
        }
    }
    if (at < size) {
        // Behind a complete reply.
        if (m_trailing.isEmpty())
            m_trailingSince = now;
        m_trailing.append(chunk.constData() + at, size - at);
    }
}

void TrafficTap::exchangeEnded(ExchangeEnd end)
{
    // An end that arrives when no exchange is open, such as after frameSent already closed it, is
    // ignored.
    if (m_active)
        finish(end);
}

void TrafficTap::flushNoise()
{
    if (m_noise.isEmpty())
        return;
    m_received.push_back(rawEntry(TrafficOutcome::NoiseSkipped, m_noise, m_noiseSince));
    m_noise.clear();
}

void TrafficTap::finish(ExchangeEnd end)
{
    m_active = false;
    TrafficOutcome outcome = TrafficOutcome::Ok;
    switch (end) {
    case ExchangeEnd::Ok:
        outcome = TrafficOutcome::Ok;
        break;
    case ExchangeEnd::Timeout:
        outcome = TrafficOutcome::Timeout;
        break;
    case ExchangeEnd::CrcError:
        outcome = TrafficOutcome::CrcError;
        break;
    case ExchangeEnd::SendFailed:
        outcome = TrafficOutcome::SendFailed;
        break;
    case ExchangeEnd::Late:
        outcome = TrafficOutcome::Late;
        break;
    }
    // What is still pending joins m_received behind the pieces already split off: noise first,
    // then an unfinished frame, then the trailing bytes.
    flushNoise();
    if (!m_partial.isEmpty())
        m_received.push_back(rawEntry(TrafficOutcome::Incomplete, m_partial, m_partialSince));
    if (!m_trailing.isEmpty())
        m_received.push_back(rawEntry(TrafficOutcome::Trailing, m_trailing, m_trailingSince));
    m_partial.clear();
    m_trailing.clear();

    m_request.outcome = outcome;
    m_recorder.append(std::move(m_request));
    for (TrafficEntry &entry : m_received) {
        // Only a parsed reply takes the exchange's outcome; raw pieces keep their own, such as
        // noise skipped or trailing.
        if (entry.frame)
            entry.outcome = outcome;
        m_recorder.append(std::move(entry));
    }
    m_received.clear();
    // After this reset, rawEntry copies empty request fields until the next frameSent.
    m_request = TrafficEntry();
}

TrafficEntry TrafficTap::rawEntry(TrafficOutcome outcome, QByteArray bytes, qint64 when) const
{
    TrafficEntry entry;
    entry.msecsSinceEpoch = when;
    entry.direction = TrafficDirection::Rx;
    entry.frame = false;
    entry.outcome = outcome;
    // Raw pieces take over the request's link, address and command, so filtering by command shows
    // them together with their exchange.
    entry.link = m_request.link;
    entry.addressing = m_request.addressing;
    entry.command = m_request.command;
    // The whole piece counts as payload from offset 0.
    entry.payloadLength = static_cast<int>(bytes.size());
    entry.bytes = std::move(bytes);
    return entry;
}

TrafficEntry TrafficTap::replyEntry(QByteArray frame, qint64 when) const
{
    TrafficEntry entry;
    entry.msecsSinceEpoch = when;
    entry.direction = TrafficDirection::Rx;
    entry.link = m_request.link;
    entry.command = m_request.command;
    const auto *reply = reinterpret_cast<const std::uint8_t *>(frame.constData());
    const int count = static_cast<int>(frame.size());
    const bool withCrc = replyHasCrc(reply, count);
    // The CRC state comes from the reply's own bytes: None when replyHasCrc finds no CRC,
    // otherwise Ok or Bad by replyCrcMatches.
    entry.crc = withCrc ? (replyCrcMatches(reply, count) ? CrcState::Ok : CrcState::Bad) : CrcState::None;
    // The reply carries an address of the kind the request used.
    entry.addressing.mode = m_request.addressing.mode;
    entry.addressing.crc = withCrc;
    const int width = addressWidth(entry.addressing.mode);
    const int tail = withCrc ? 2 : 0;
    // The address is read from offset 7, after the header; a frame too short to hold the header,
    // the address and the CRC keeps the default address and gets an empty payload at its end.
    if (count >= 7 + width + tail) {
        if (entry.addressing.mode == AddressMode::ById)
            entry.addressing.deviceId = readU16(reply, 7);
        else if (entry.addressing.mode == AddressMode::BySerial)
            entry.addressing.serial = readU32(reply, 7);
        entry.payloadOffset = 7 + width;
        entry.payloadLength = count - entry.payloadOffset - tail;
    } else {
        entry.payloadOffset = count;
        entry.payloadLength = 0;
    }
    entry.bytes = std::move(frame);
    return entry;
}

// ---------------------------------------------------------------------------------------------

TrafficRecorder::TrafficRecorder(int capacity)
    : clock([] { return QDateTime::currentMSecsSinceEpoch(); })
    , m_capacity(std::max(1, capacity))
{ }

TrafficRecorder::~TrafficRecorder()
{
    // Observers are unset on the transactions that still exist, so that none of them calls into a
    // tap after it has been destroyed.
    for (Attachment &a : m_attachments) {
        if (a.transaction)
            a.transaction->setTrafficObserver(nullptr);
    }
}

void TrafficRecorder::attach(Transaction &transaction, std::function<QString()> linkName)
{
    // Attaching the same transaction again replaces its earlier tap; detach also drops any
    // attachment whose transaction is already gone.
    detach(transaction);
    Attachment a { QPointer<Transaction>(&transaction), std::make_unique<TrafficTap>(*this, std::move(linkName)) };
    // The tap becomes the observer only while recording is on; setRecording installs it later.
    if (m_recording)
        transaction.setTrafficObserver(a.tap.get());
    m_attachments.push_back(std::move(a));
}

void TrafficRecorder::detach(Transaction &transaction)
{
    for (auto it = m_attachments.begin(); it != m_attachments.end();) {
        if (!it->transaction || it->transaction == &transaction) {
            if (it->transaction)
                it->transaction->setTrafficObserver(nullptr);
            it = m_attachments.erase(it);
        } else {
            ++it;
        }
    }
}

void TrafficRecorder::setRecording(bool on)
{
    m_recording = on;
    for (Attachment &a : m_attachments) {
        if (a.transaction)
            a.transaction->setTrafficObserver(on ? a.tap.get() : nullptr);
    }
}

const TrafficEntry &TrafficRecorder::at(int index) const
{
    // Index 0 is the oldest entry, stored at m_head: with capacity 4 and head 2, index 3 is slot
    // 1.
    return m_ring[static_cast<std::size_t>((m_head + index) % m_capacity)];
}

QList<TrafficEntry> TrafficRecorder::entries() const
{
    return entriesFrom(m_nextSequence - static_cast<quint64>(m_size));
}

QList<TrafficEntry> TrafficRecorder::entriesFrom(quint64 sequence) const
{
    // first is the sequence number of the oldest entry kept: with next 105 and size 100 it is 5,
    // so entriesFrom(3) starts at 5 and entriesFrom(105) returns nothing.
    const quint64 first = m_nextSequence - static_cast<quint64>(m_size);
    if (sequence < first)
        sequence = first;
    QList<TrafficEntry> out;
    if (sequence >= m_nextSequence)
        return out;
    out.reserve(static_cast<qsizetype>(m_nextSequence - sequence));
    for (int i = static_cast<int>(sequence - first); i < m_size; ++i)
        out.append(at(i));
    return out;
}

void TrafficRecorder::clear()
{
    // The sequence counter is not reset, so sequence numbers keep growing across clears and a
    // reader's last sequence stays valid.
    m_ring.clear();
    m_head = 0;
    m_size = 0;
}

void TrafficRecorder::append(TrafficEntry entry)
{
    entry.sequence = m_nextSequence++;
    // While the ring fills up, it grows by one entry at a time and m_head stays 0.
    if (m_ring.size() < static_cast<std::size_t>(m_capacity)) {
        m_ring.push_back(std::move(entry));
        ++m_size;
        return;
    }
    // Full: the oldest entry makes room.
    m_ring[static_cast<std::size_t>(m_head)] = std::move(entry);
    // Once full, the slot at m_head is overwritten and the head moves on to the next oldest entry;
    // m_size stays at capacity.
    m_head = (m_head + 1) % m_capacity;
}

} // namespace q3l

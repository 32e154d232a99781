#pragma once

// Cuts a byte stream (one TCP connection, the serial line) into request frames.

#include <optional>

#include <QByteArray>

#include "frame.h"

namespace q3l::sim {

// The tool never sends a frame longer than its 1500-byte request buffer; a length field
// promising more is taken as line noise rather than waited for.
inline constexpr int kMaxRequestFrame = q3l::kReplyBufferSize;

class RequestStream
{
public:
    // A sender writes a frame in one go: bytes that arrive this long after the last ones
    // cannot continue the unfinished frame before them, which is dropped.
    static constexpr qint64 kFrameGapMs = 50;

    // Bytes that follow the previous ones without a pause.
    void append(const QByteArray &bytes) { m_pending.append(bytes); }
    // Bytes received at nowMs (any monotonic clock in milliseconds).
    void append(const QByteArray &bytes, qint64 nowMs);
    // The next frame in the stream, complete or rejected (bad CRC); bytes before a 0x05 start
    // byte are skipped, and so is a start byte whose header cannot begin a frame (a length
    // or mode word no request has), so that a stray 0x05 never holds the request behind it.
    // nullopt while no frame is complete. When frame is given it receives the frame's bytes
    // as they arrived.
    std::optional<q3l::ParseResult> next(QByteArray *frame = nullptr);
    // Bytes received but not yet part of a complete frame.
    int pendingBytes() const { return static_cast<int>(m_pending.size()); }
    // Bytes of unfinished frames dropped after a pause (for the log).
    qint64 droppedAfterGap() const { return m_droppedAfterGap; }
    void clear() { m_pending.clear(); }

private:
    QByteArray m_pending;
    qint64 m_lastArrivalMs = 0;
    bool m_seenArrival = false;
    qint64 m_droppedAfterGap = 0;
};

// Whether the bytes at the start of a pending stream can still be the beginning of a request
// frame (they start with 0x05; false once the length or mode word rules them out).
bool canBeRequestStart(const QByteArray &pending);

} // namespace q3l::sim

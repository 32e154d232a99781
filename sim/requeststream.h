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
    void append(const QByteArray &bytes) { m_pending.append(bytes); }
    // The next frame in the stream, complete or rejected (bad CRC, mode or length); bytes
    // before a 0x05 start byte are skipped. nullopt while no frame is complete. When frame
    // is given it receives the frame's bytes as they arrived.
    std::optional<q3l::ParseResult> next(QByteArray *frame = nullptr);
    // Bytes received but not yet part of a complete frame.
    int pendingBytes() const { return static_cast<int>(m_pending.size()); }
    void clear() { m_pending.clear(); }

private:
    QByteArray m_pending;
};

} // namespace q3l::sim

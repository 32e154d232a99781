/*
 * Splits incoming bytes into request frames. append() buffers the bytes and discards an unfinished
 * frame after a pause longer than kFrameGapMs. next() drops noise before a 0x05 byte, skips start
 * bytes whose header canBeRequestStart() rules out, hands the rest to parseRequest(), and removes
 * the bytes it consumed.
 */
#include "requeststream.h"

namespace q3l::sim {

bool canBeRequestStart(const QByteArray &pending)
{
    const auto byte = [&pending](int i) { return static_cast<std::uint8_t>(pending[i]); };
    if (pending.isEmpty() || byte(0) != q3l::kRequestStart)
        return false;
    if (pending.size() < 3)
        return true;
    // The length covers the bytes after the 3-byte start-and-length header. With a 1500-byte
    // maximum, a length of 1498 (1501 bytes in total) is rejected.
    const int length = (byte(1) << 8) | byte(2);
    if (length < 4 || length + 3 > kMaxRequestFrame)
        return false;
    if (pending.size() < 5)
        return true;
    const int mode = (byte(3) << 8) | byte(4);
    int width = 0;
    // Bit 0 is masked off as the CRC flag. For example, 0x8801 gives an address width of 2 plus 2
    // CRC bytes, so the length must be at least 8.
    switch (mode & 0xFFFE) {
    case 0x8000:
        width = 0;
        break;
    case 0x8800:
        width = 2;
        break;
    case 0x8400:
        width = 4;
        break;
    default:
        return false;
    }
    // Mode word, command, address and CRC must fit in the length.
    return length >= 4 + width + ((mode & 0x0001) ? 2 : 0);
}

void RequestStream::append(const QByteArray &bytes, qint64 nowMs)
{
    // The very first append never drops anything, and a gap of exactly 50 ms still continues the
    // frame.
    if (m_seenArrival && !m_pending.isEmpty() && nowMs - m_lastArrivalMs > kFrameGapMs) {
        m_droppedAfterGap += m_pending.size();
        m_pending.clear();
    }
    m_seenArrival = true;
    m_lastArrivalMs = nowMs;
    m_pending.append(bytes);
}

std::optional<q3l::ParseResult> RequestStream::next(QByteArray *frame)
{
    for (;;) {
        if (m_pending.isEmpty())
            return std::nullopt;
        if (static_cast<std::uint8_t>(m_pending.front()) != q3l::kRequestStart) {
            const qsizetype start = m_pending.indexOf(static_cast<char>(q3l::kRequestStart));
            // With no start byte anywhere, the whole buffer is cleared.
            m_pending.remove(0, start < 0 ? m_pending.size() : start);
            continue;
        }
        if (!canBeRequestStart(m_pending)) {
            // Not a frame: look for the next start byte behind this one.
            m_pending.remove(0, 1);
            continue;
        }
        q3l::ParseResult result = q3l::parseRequest(m_pending);
        // The bytes stay buffered until more arrive.
        if (result.status == q3l::ParseStatus::Incomplete)
            return std::nullopt;
        if (frame)
            *frame = m_pending.left(result.consumed);
        m_pending.remove(0, result.consumed);
        return result;
    }
}

} // namespace q3l::sim

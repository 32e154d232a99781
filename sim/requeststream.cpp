#include "requeststream.h"

namespace q3l::sim {

std::optional<q3l::ParseResult> RequestStream::next(QByteArray *frame)
{
    for (;;) {
        if (m_pending.isEmpty())
            return std::nullopt;
        if (static_cast<std::uint8_t>(m_pending.front()) != q3l::kRequestStart) {
            const qsizetype start = m_pending.indexOf(static_cast<char>(q3l::kRequestStart));
            m_pending.remove(0, start < 0 ? m_pending.size() : start);
            continue;
        }
        if (m_pending.size() >= 3) {
            const int length = (static_cast<std::uint8_t>(m_pending[1]) << 8) | static_cast<std::uint8_t>(m_pending[2]);
            if (length + 3 > kMaxRequestFrame) {
                m_pending.remove(0, 1);
                continue;
            }
        }
        q3l::ParseResult result = q3l::parseRequest(m_pending);
        if (result.status == q3l::ParseStatus::Incomplete)
            return std::nullopt;
        if (frame)
            *frame = m_pending.left(result.consumed);
        m_pending.remove(0, result.consumed);
        return result;
    }
}

} // namespace q3l::sim

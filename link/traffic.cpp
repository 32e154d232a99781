/*
 * Works on a copy of a request frame: it zeroes each key span of the payload and records its
 * position in the frame. If any span was zeroed and the frame carries a CRC, the CRC is zeroed and
 * recorded as well.
 */
#include "traffic.h"

#include <algorithm>

namespace q3l {

QByteArray withoutKeyBytes(QByteArray frame, int payloadOffset, const KeySpans &keys, bool hasCrc, KeySpans *frameKeys)
{
    const int size = static_cast<int>(frame.size());
    // Spans are clipped to the frame, and spans that lie wholly outside it are skipped and not
    // recorded. With payloadOffset 9 and the span {2, 4}, bytes 11 to 14 are zeroed and {11, 4} is
    // recorded.
    auto blank = [&](int from, int to) {
        from = std::clamp(from, 0, size);
        to = std::clamp(to, from, size);
        if (to == from)
            return false;
        std::fill(frame.begin() + from, frame.begin() + to, '\0');
        if (frameKeys)
            frameKeys->append(KeySpan { from, to - from });
        return true;
    };
    bool any = false;
    for (const KeySpan &span : keys)
        any = blank(payloadOffset + span.offset, payloadOffset + span.offset + span.length) || any;
    if (any && hasCrc)
        blank(size - 2, size);
    return frame;
}

} // namespace q3l

/*
 * Two helpers for pages: checking a typed 16-bit decimal field, and pausing without blocking the
 * event loop.
 */
#include "commandhost.h"

#include <QCoroTimer>

#include "widgets.h"

#include <chrono>

namespace q3l {

std::optional<quint16> wordField(const CommandHost &host, const QString &text, int captionId, FieldError *error)
{
    // A value such as "70000" lies outside the range and is refused, not cut down to 16 bits.
    const auto value = parseDecimal(text, 0, 65535);
    if (!value) {
        if (error)
            *error = FieldError { fieldCaption(host.Text(captionId)), text, host.Text(TextExpectDecimal).arg(0).arg(65535) };
        return std::nullopt;
    }
    return static_cast<quint16>(*value);
}

QCoro::Task<> pauseMs(int ms)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

} // namespace q3l

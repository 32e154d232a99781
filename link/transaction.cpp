#include "transaction.h"

#include <QElapsedTimer>

#include <algorithm>

#include "traffic.h"
#include "transport.h"

namespace q3l {

std::optional<QByteArray> parseHexPayload(const QString &text)
{
    const QString trimmed = text.trimmed();
    const int length = static_cast<int>(trimmed.size());
    // Three characters per byte when the bytes are written with blanks between them.
    const int step = (length > 2 && text.size() > 2 && text.at(2) == QLatin1Char(' ')) ? 3 : 2;
    QByteArray payload;
    for (int p = 0; p < length; p += step) {
        const QString piece = text.mid(p, step).trimmed();
        bool ok = false;
        const uint value = piece.toUInt(&ok, 16);
        if (!ok || piece.isEmpty() || piece.startsWith(QLatin1Char('+')) || piece.startsWith(QLatin1Char('-')))
            return std::nullopt;
        payload.append(static_cast<char>(value & 0xFF));
    }
    if (payload.size() > kReplyBufferSize)
        return std::nullopt;
    return payload;
}

std::optional<std::uint16_t> parseHexCommand(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const uint value = trimmed.toUInt(&ok, 16);
    if (!ok || trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('+')) || value > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

QString maskedHexText(const QByteArray &frame, int payloadOffset, const KeySpans &keys)
{
    QString text;
    text.reserve(frame.size() * 3);
    // The CRC of a frame that carries a key would give away 16 bits of it: masked as well.
    const bool crc = !keys.isEmpty() && frame.size() >= 9 && (static_cast<std::uint8_t>(frame.at(4)) & 0x01) != 0;
    for (int i = 0; i < frame.size(); ++i) {
        bool key = crc && i >= frame.size() - 2;
        for (const KeySpan &span : keys) {
            const int at = payloadOffset + span.offset;
            if (i >= at && i < at + span.length)
                key = true;
        }
        if (key)
            text += QStringLiteral("** ");
        else
            text += QStringLiteral("%1 ").arg(static_cast<std::uint8_t>(frame.at(i)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

int requestPayloadOffset(const Addressing &addressing)
{
    return 7 + addressWidth(addressing.mode);
}

Transaction::Transaction(Link *link, QObject *parent)
    : QObject(parent)
    , m_link(link)
{ }

std::uint8_t Transaction::replyByte(int index) const
{
    if (index < 0 || index >= kReplyBufferSize)
        return 0;
    return m_collector.data()[index];
}

quint16 Transaction::replyWord(int index) const
{
    return static_cast<quint16>((replyByte(index) << 8) | replyByte(index + 1));
}

QCoro::Task<bool> Transaction::TransactCommand(std::uint16_t command, QByteArray payload)
{
    // Not a coroutine itself: default arguments of coroutines are not safe with every compiler.
    return TransactCommand(command, std::move(payload), KeySpans());
}

QCoro::Task<bool> Transaction::TransactCommand(std::uint16_t command, QByteArray payload, const KeySpans &keys)
{
    const Addressing used = addressing;
    const QByteArray request = buildRequest(used, command, payload);
    TxHexText = keys.isEmpty() ? hexText(request) : maskedHexText(request, requestPayloadOffset(used), keys);
    emit txTextChanged(TxHexText);
    emit rxTextChanged(QString());
    m_collector.reset();
    m_count = 0;

    const bool tcp = m_link->isTcp();
    const QByteArray stale = m_link->discardInput();
    // Whatever waited on the link came after its own exchange had ended.
    if (m_observer && !stale.isEmpty())
        m_observer->staleBytes(stale);
    emit requestSent(command, payload, keys);
    if (m_observer) {
        KeySpans frameKeys;
        m_observer->frameSent(withoutKeyBytes(request, requestPayloadOffset(used), keys, used.crc, &frameKeys), used, command, frameKeys);
    }
    if (!m_link->write(request)) {
        if (m_observer)
            m_observer->exchangeEnded(ExchangeEnd::SendFailed);
        ReplyTimeoutMs = 500;
        co_return false;
    }

    // Serial: silence since the last data; TCP: time since sending.
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer sinceSend;
    sinceSend.start();
    bool complete = false;
    while (!complete) {
        const qint64 remaining = std::min<qint64>(ReplyTimeoutMs - clock.elapsed(), ReplyLimitMs - sinceSend.elapsed());
        if (remaining < 0)
            break;
        const QByteArray chunk = co_await m_link->readSome(static_cast<int>(remaining) + 1);
        if (chunk.isEmpty())
            continue;
        if (m_observer)
            m_observer->bytesReceived(chunk);
        if (!tcp)
            clock.restart();
        for (char byte : chunk) {
            // A complete reply is taken at once; bytes behind it are dropped.
            if (m_collector.feed(static_cast<std::uint8_t>(byte))) {
                complete = true;
                break;
            }
        }
    }
    std::uint8_t *reply = m_collector.data();
    m_count = m_collector.count();
    reply[m_count] = 0;
    ReplyTimeoutMs = 500;
    if (!complete) {
        if (m_observer)
            m_observer->exchangeEnded(ExchangeEnd::Timeout);
        co_return false;
    }

    RxHexText = hexText(reply, m_count);
    emit rxTextChanged(RxHexText);
    if (replyHasCrc(reply, m_count)) {
        if (!replyCrcMatches(reply, m_count)) {
            ErrorDetail = crcErrorText();
            if (m_observer)
                m_observer->exchangeEnded(ExchangeEnd::CrcError);
            co_return false;
        }
        m_count -= 2;
    }
    m_count = removeAddressBytes(reply, m_count, used.mode);
    if (m_observer)
        m_observer->exchangeEnded(ExchangeEnd::Ok);
    co_return true;
}

QCoro::Task<bool> Transaction::SendHexCommand(QString commandText, QString dataText)
{
    const auto command = parseHexCommand(commandText);
    const auto payload = parseHexPayload(dataText);
    if (!command || !payload)
        co_return false;
    co_return co_await TransactCommand(*command, *payload);
}

} // namespace q3l

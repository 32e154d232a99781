#include "transaction.h"

#include <QElapsedTimer>

#include <algorithm>

#include "traffic.h"
#include "transport.h"

namespace q3l {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Bytes written as pairs of hexadecimal digits; groups of pairs separated by blanks or tabs.
// Every character lands in a byte, in order, or the text is refused.
std::optional<QByteArray> hexPairs(const QString &text, qsizetype maxBytes)
{
    QByteArray bytes;
    qsizetype groupDigits = 0;
    int high = -1;
    for (const QChar c : text) {
        if (isBlank(c)) {
            if (groupDigits % 2 != 0)
                return std::nullopt;
            groupDigits = 0;
            continue;
        }
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        ++groupDigits;
        if (high < 0) {
            high = digit;
            continue;
        }
        if (bytes.size() >= maxBytes)
            return std::nullopt;
        bytes.append(static_cast<char>((high << 4) | digit));
        high = -1;
    }
    if (high >= 0)
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<QByteArray> parseHexPayload(const QString &text)
{
    return hexPairs(text, kReplyBufferSize);
}

std::optional<std::uint16_t> parseHexCommand(const QString &text)
{
    const auto bytes = hexPairs(text, 2);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    std::uint16_t code = 0;
    for (const char byte : *bytes)
        code = static_cast<std::uint16_t>((code << 8) | static_cast<std::uint8_t>(byte));
    return code;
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
    if (payload.size() > maxPayloadLength(used)) {
        // The frame would not fit the reader's buffer (nor the reply buffer): nothing is sent.
        ReplyTimeoutMs = 500;
        co_return false;
    }
    const QByteArray request = buildRequest(used, command, payload);
    m_collector.reset();
    m_count = 0;

    const bool tcp = m_link->isTcp();
    const QByteArray stale = m_link->discardInput();
    // The request goes out first: what is shown of it is made while it travels.
    const bool sent = m_link->write(request);
    m_lineActivity.start();
    TxHexText = keys.isEmpty() ? hexText(request) : maskedHexText(request, requestPayloadOffset(used), keys);
    emit txTextChanged(TxHexText);
    emit rxTextChanged(QString());
    // Whatever waited on the link came after its own exchange had ended.
    if (m_observer && !stale.isEmpty())
        m_observer->staleBytes(stale);
    emit requestSent(command, payload, keys);
    if (m_observer) {
        KeySpans frameKeys;
        m_observer->frameSent(withoutKeyBytes(request, requestPayloadOffset(used), keys, used.crc, &frameKeys), used, command, frameKeys);
    }
    if (!sent) {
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
        // The read may come back after the deadline: what it brings then is too late.
        if (clock.elapsed() > ReplyTimeoutMs || sinceSend.elapsed() > ReplyLimitMs)
            break;
        if (chunk.isEmpty())
            continue;
        m_lineActivity.start();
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
    if (!command || !payload || payload->size() > maxPayloadLength(addressing))
        co_return false;
    co_return co_await TransactCommand(*command, *payload);
}

} // namespace q3l

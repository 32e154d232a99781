#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include "frame.h"

namespace q3l {

class Link;
class TrafficObserver;

// Payload bytes that hold a key: they travel as they are, but every text made of the traffic
// shows each of them as "**".
struct KeySpan {
    int offset = 0;
    int length = 0;
};
using KeySpans = QList<KeySpan>;

// "%02X " for every byte of a frame, with the key bytes of its payload (which starts at
// payloadOffset) shown as "** ", and the CRC of such a frame too.
QString maskedHexText(const QByteArray &frame, int payloadOffset, const KeySpans &keys);
// Offset of the payload in a request frame with this addressing.
int requestPayloadOffset(const Addressing &addressing);

// Hex text of a payload: pairs of hexadecimal digits, run together ("010203") or in groups
// separated by any blanks or tabs ("01 02 03", "0102 03"); blanks around the text are
// ignored. nullopt when any character is not part of a pair (an odd digit count in a group,
// any other character), or for more than kReplyBufferSize bytes.
std::optional<QByteArray> parseHexPayload(const QString &text);
// Command code as one or two bytes in the same form ("0001", "01"); nullopt otherwise.
std::optional<std::uint16_t> parseHexCommand(const QString &text);

// One request and its reply over an open link: frames the command, sends it, collects the
// reply, checks its CRC and removes the address bytes so that the payload starts at byte 7.
class Transaction : public QObject
{
    Q_OBJECT
public:
    explicit Transaction(Link *link, QObject *parent = nullptr);

    Addressing addressing;
    int ReplyTimeoutMs = 500;
    // However busy the line, a transaction ends after this long: a reader that streams noise
    // must not hold the window.
    int ReplyLimitMs = 5000;
    QString TxHexText;
    QString RxHexText;
    QString ErrorDetail;
    // Text put into ErrorDetail on a reply CRC failure (in the window's language).
    std::function<QString()> crcErrorText = [] { return QStringLiteral("CRC error!"); };

    // A payload longer than maxPayloadLength(addressing) is not sent: the result is false.
    QCoro::Task<bool> TransactCommand(std::uint16_t command, QByteArray payload);
    // keys marks the payload bytes that hold a key (masked in TxHexText and in what is signalled).
    QCoro::Task<bool> TransactCommand(std::uint16_t command, QByteArray payload, const KeySpans &keys);
    // Command and payload given as hex text. A text that does not convert, or a payload too
    // long for one frame (maxPayloadLength), sends nothing and returns false.
    QCoro::Task<bool> SendHexCommand(QString commandText, QString dataText);

    // Tells every byte of every exchange to a traffic recorder (nullptr: nobody listens).
    void setTrafficObserver(TrafficObserver *observer) { m_observer = observer; }

    // Nanoseconds since the line was last busy here: the request written or a reply byte
    // received. Pauses a reader relies on count from then.
    qint64 quietNsecs() const { return m_lineActivity.isValid() ? m_lineActivity.nsecsElapsed() : std::numeric_limits<qint64>::max(); }

    int ReplyCount() const { return m_count; }
    const std::uint8_t *ReplyBuffer() const { return m_collector.data(); }
    std::uint8_t replyByte(int index) const;
    quint16 replyWord(int index) const;

signals:
    // A request went onto the link: its command, payload and the payload's key bytes (for
    // anyone recording traffic: mask the key bytes before showing or storing anything).
    void requestSent(std::uint16_t command, const QByteArray &payload, const q3l::KeySpans &keys);
    void txTextChanged(const QString &text);
    void rxTextChanged(const QString &text);

private:
    Link *m_link;
    ReplyCollector m_collector;
    QElapsedTimer m_lineActivity;
    int m_count = 0;
    TrafficObserver *m_observer = nullptr;
};

} // namespace q3l

#pragma once

// What a traffic recorder sees of a transaction: every byte it sends or receives, in order,
// and how the exchange ended. Key bytes never reach an observer: the request frame arrives
// with its key bytes zeroed and their positions marked.

#include <cstdint>

#include <QByteArray>

#include "frame.h"
#include "transaction.h"

namespace q3l {

// How one request and its reply ended.
enum class ExchangeEnd : std::uint8_t {
    Ok, // a complete reply, CRC good or absent
    Timeout, // no complete reply in time
    CrcError, // a complete reply whose CRC did not match
    SendFailed, // the request could not be written
    Late, // a reply that completed only after the deadline and was refused
};

class TrafficObserver
{
public:
    virtual ~TrafficObserver() = default;
    // Bytes that waited on the link before a request and were thrown away unread: they came
    // after the exchange they belonged to had ended.
    virtual void staleBytes(const QByteArray &bytes) = 0;
    // The request frame as written, key bytes set to zero; keys gives their positions in the
    // frame (not in the payload).
    virtual void frameSent(const QByteArray &frame, const Addressing &addressing, std::uint16_t command, const KeySpans &keys) = 0;
    // A chunk as read from the link, before the reply collector saw it.
    virtual void bytesReceived(const QByteArray &chunk) = 0;
    virtual void exchangeEnded(ExchangeEnd end) = 0;
};

// The request frame with the key bytes of its payload (which starts at payloadOffset) set to
// zero; *frameKeys receives their positions in the frame. The CRC of a frame that carries a key
// goes too: with the rest of the frame known, it would give away 16 bits of the key.
QByteArray withoutKeyBytes(QByteArray frame, int payloadOffset, const KeySpans &keys, bool hasCrc, KeySpans *frameKeys);

} // namespace q3l

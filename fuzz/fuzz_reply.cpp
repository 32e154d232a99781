// Reply collection and frame decoding: whatever arrives, the collector stays inside its buffer,
// and a reply built by the encoder, behind any noise, is found and decodes to the same fields.
// Requests built by the encoder parse back to the same fields.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>

#include "frame.h"
#include "fuzzcheck.h"

using namespace q3l;

namespace {

Addressing pickAddressing(FuzzedDataProvider &in)
{
    Addressing a;
    a.mode = static_cast<AddressMode>(in.ConsumeIntegralInRange<int>(0, 2));
    a.crc = in.ConsumeBool();
    a.deviceId = in.ConsumeIntegral<std::uint16_t>();
    a.serial = in.ConsumeIntegral<std::uint32_t>();
    return a;
}

// Any bytes: the count stays in the buffer, and a frame said complete is one.
void collectAnything(const QByteArray &bytes)
{
    ReplyCollector collector;
    collector.reset();
    for (char byte : bytes) {
        const bool complete = collector.feed(static_cast<std::uint8_t>(byte));
        const int count = collector.count();
        FUZZ_CHECK(count >= 0 && count < kReplyBufferSize);
        if (complete) {
            const std::uint8_t *reply = collector.data();
            FUZZ_CHECK(reply[0] == kReplyAck && count >= kMinReplyLength);
            FUZZ_CHECK(((reply[1] << 8) | reply[2]) == count - 3);
            int normalised = count;
            if (replyHasCrc(reply, count) && replyCrcMatches(reply, count))
                normalised -= 2;
            for (AddressMode mode : { AddressMode::None, AddressMode::ById, AddressMode::BySerial }) {
                ReplyCollector copy = collector;
                const int after = removeAddressBytes(copy.data(), normalised, mode);
                FUZZ_CHECK(after == normalised - addressWidth(mode));
            }
            collector.reset();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    collectAnything(raw);

    FuzzedDataProvider in(data, size);
    const Addressing a = pickAddressing(in);
    const std::uint16_t command = in.ConsumeIntegral<std::uint16_t>();
    QByteArray noise = QByteArray::fromStdString(in.ConsumeRandomLengthString(64));
    noise.replace(char(kReplyAck), QByteArray()); // noise never holds the acknowledge byte
    // The collector restarts after 1500 bytes: a reply is at most 1499 bytes long.
    const int roomForPayload = kReplyBufferSize - 1 - 7 - addressWidth(a.mode) - (a.crc ? 2 : 0);
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QByteArray payload = QByteArray::fromStdString(rest).left(roomForPayload);

    // Reply: found behind the noise, complete exactly at its last byte, same fields.
    const QByteArray reply = buildReply(a, command, payload);
    ReplyCollector collector;
    collector.reset();
    const QByteArray line = noise + reply;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const bool complete = collector.feed(static_cast<std::uint8_t>(line[i]));
        FUZZ_CHECK(complete == (i == line.size() - 1));
    }
    int count = collector.count();
    FUZZ_CHECK(count == reply.size());
    FUZZ_CHECK(replyHasCrc(collector.data(), count) == a.crc);
    if (a.crc) {
        FUZZ_CHECK(replyCrcMatches(collector.data(), count));
        count -= 2;
    }
    count = removeAddressBytes(collector.data(), count, a.mode);
    FUZZ_CHECK(count == 7 + payload.size());
    FUZZ_CHECK(std::memcmp(collector.data() + 7, payload.constData(), static_cast<std::size_t>(payload.size())) == 0);
    FUZZ_CHECK(((collector.data()[5] << 8) | collector.data()[6]) == command);
    // Any one byte changed after the acknowledge byte spoils a reply that carries a CRC.
    if (a.crc && reply.size() > 1) {
        QByteArray spoiled = reply;
        const qsizetype at = 1 + static_cast<qsizetype>(command % static_cast<std::uint16_t>(reply.size() - 1));
        spoiled[at] = static_cast<char>(spoiled[at] ^ 0x01);
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(spoiled.constData());
        FUZZ_CHECK(!replyCrcMatches(bytes, static_cast<int>(spoiled.size())));
    }

    // Request: parses back to what was built.
    const QByteArray requestPayload = payload.left(maxPayloadLength(a));
    const QByteArray request = buildRequest(a, command, requestPayload);
    FUZZ_CHECK(request.size() <= kReplyBufferSize);
    const ParseResult parsed = parseRequest(request);
    FUZZ_CHECK(parsed.status == ParseStatus::Ok && parsed.consumed == request.size());
    FUZZ_CHECK(parsed.request.command == command && parsed.request.payload == requestPayload);
    FUZZ_CHECK(parsed.request.addressing.mode == a.mode && parsed.request.addressing.crc == a.crc);
    if (a.mode == AddressMode::ById)
        FUZZ_CHECK(parsed.request.addressing.deviceId == a.deviceId);
    if (a.mode == AddressMode::BySerial)
        FUZZ_CHECK(parsed.request.addressing.serial == a.serial);
    return 0;
}

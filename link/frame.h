#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace q3l {

inline constexpr std::uint8_t kRequestStart = 0x05;
inline constexpr std::uint8_t kReplyAck = 0x06;
inline constexpr int kReplyBufferSize = 1500;
inline constexpr int kMinReplyLength = 7;

enum class AddressMode : std::uint8_t { None, ById, BySerial };

// How every request is addressed, and whether it carries a CRC.
struct Addressing {
    AddressMode mode = AddressMode::None;
    std::uint16_t deviceId = 1;
    std::uint32_t serial = 0;
    bool crc = false;

    friend bool operator==(const Addressing &, const Addressing &) = default;
};

// Mode word of a request: 0x8000, 0x8800 (device ID) or 0x8400 (serial number), bit 0 for a CRC.
std::uint16_t modeWord(const Addressing &addressing);
// Number of address bytes for a mode: 0, 2 or 4.
int addressWidth(AddressMode mode);

// The longest payload whose request frame fits the 1500-byte buffer with this addressing.
int maxPayloadLength(const Addressing &addressing);

// 05, length, mode word, command, address, payload, [CRC]; all big-endian.
QByteArray buildRequest(const Addressing &addressing, std::uint16_t command, const QByteArray &payload);

// A request as the reader sees it (used by the simulated reader and by tests).
struct ParsedRequest {
    Addressing addressing;
    std::uint16_t command = 0;
    QByteArray payload;
};
enum class ParseStatus : std::uint8_t { Incomplete, Ok, BadStart, BadMode, BadCrc, BadLength };
struct ParseResult {
    ParseStatus status = ParseStatus::Incomplete;
    int consumed = 0; // bytes of the input the frame used (or to drop on a bad start byte)
    ParsedRequest request;
};
ParseResult parseRequest(const QByteArray &input);

// 06, length, mode word (bit 0 = CRC), the request's command, address of the same kind, payload, [CRC].
QByteArray buildReply(const Addressing &addressing, std::uint16_t command, const QByteArray &payload);

// Collects reply bytes: bytes before the first 0x06 are skipped; after 1500 bytes without a
// complete frame the hunt for 0x06 starts again.
class ReplyCollector
{
public:
    void reset();
    // Feeds one byte; returns true once the frame is complete.
    bool feed(std::uint8_t byte);
    bool isComplete() const;
    int count() const { return m_count; }
    const std::uint8_t *data() const { return m_buffer; }
    std::uint8_t *data() { return m_buffer; }

private:
    // Room for the terminating zero and for the address move past the count.
    std::uint8_t m_buffer[kReplyBufferSize + 8] = {};
    int m_count = 0;
};

// True when the last two of the count bytes hold the CRC of bytes 1 .. count-3.
bool replyCrcMatches(const std::uint8_t *reply, int count);
// Whether the reply says it ends in a CRC (bit 0 of byte 4).
bool replyHasCrc(const std::uint8_t *reply, int count);

// Removes the address bytes that the request's addressing put into the reply, so that the
// payload starts at byte 7; returns the new count. Bytes past the new count keep their values.
int removeAddressBytes(std::uint8_t *reply, int count, AddressMode mode);

// "%02X " for every byte.
QString hexText(const QByteArray &bytes);
QString hexText(const std::uint8_t *bytes, int count);

} // namespace q3l

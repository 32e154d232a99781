/*
 * Builds request frames (start byte 0x05) and reply frames (0x06) with one shared encoder, and
 * parses requests back. It also gathers reply bytes one at a time in a fixed buffer and prepares a
 * finished reply. The length field counts every byte after itself. A caller feeds bytes until the
 * frame is complete, checks the CRC and takes 2 off the count, then removes the address so the
 * payload starts at byte 7.
 */
#include "frame.h"

#include <cstring>

#include "bytes.h"
#include "crc16.h"

namespace q3l {
namespace {

std::uint16_t u16At(const QByteArray &bytes, int index)
{
    return static_cast<std::uint16_t>((static_cast<std::uint8_t>(bytes[index]) << 8) | static_cast<std::uint8_t>(bytes[index + 1]));
}

QByteArray frame(std::uint8_t start, const Addressing &addressing, std::uint16_t command, const QByteArray &payload)
{
    // With ById, a CRC and a 3-byte payload, the length is 4 + 2 + 3 + 2 = 11, and the whole frame
    // is 14 bytes once the start byte and length field are added.
    const int length = 4 + addressWidth(addressing.mode) + static_cast<int>(payload.size()) + (addressing.crc ? 2 : 0);
    QByteArray out;
    out.reserve(length + 3);
    out.append(static_cast<char>(start));
    appendU16(out, static_cast<std::uint16_t>(length));
    appendU16(out, modeWord(addressing));
    appendU16(out, command);
    if (addressing.mode == AddressMode::ById)
        appendU16(out, addressing.deviceId);
    else if (addressing.mode == AddressMode::BySerial)
        appendU32(out, addressing.serial);
    out.append(payload);
    if (addressing.crc)
        appendU16(out, crc16Kermit(reinterpret_cast<const std::uint8_t *>(out.constData()) + 1, static_cast<std::size_t>(out.size() - 1)));
    return out;
}

} // namespace

std::uint16_t modeWord(const Addressing &addressing)
{
    // For example, ById with a CRC gives 0x8801.
    std::uint16_t word = 0x8000;
    if (addressing.mode == AddressMode::ById)
        word = 0x8800;
    else if (addressing.mode == AddressMode::BySerial)
        word = 0x8400;
    if (addressing.crc)
        word |= 0x0001;
    return word;
}

int addressWidth(AddressMode mode)
{
    switch (mode) {
    case AddressMode::ById:
        return 2;
    case AddressMode::BySerial:
        return 4;
    case AddressMode::None:
        break;
    }
    // A value outside the three named modes has no address bytes.
    return 0;
}

int maxPayloadLength(const Addressing &addressing)
{
    // BySerial with a CRC allows 1500 - 7 - 4 - 2 = 1487 bytes, which makes the frame exactly 1500
    // bytes.
    return kReplyBufferSize - 7 - addressWidth(addressing.mode) - (addressing.crc ? 2 : 0);
}

QByteArray buildRequest(const Addressing &addressing, std::uint16_t command, const QByteArray &payload)
{
    return frame(kRequestStart, addressing, command, payload);
}

QByteArray buildReply(const Addressing &addressing, std::uint16_t command, const QByteArray &payload)
{
    return frame(kReplyAck, addressing, command, payload);
}

ParseResult parseRequest(const QByteArray &input)
{
    ParseResult result;
    // An Incomplete result with 0 consumed means more bytes are needed. This happens when the
    // input is empty, shorter than 3 bytes, or shorter than length + 3.
    if (input.isEmpty())
        return result;
    if (static_cast<std::uint8_t>(input[0]) != kRequestStart) {
        result.status = ParseStatus::BadStart;
        // Only the bad byte is dropped, so the next call can find a start byte further on.
        result.consumed = 1;
        return result;
    }
    if (input.size() < 3)
        return result;
    const int length = u16At(input, 1);
    // A length below 4 cannot hold the mode word and the command, so only the 3 header bytes are
    // dropped.
    if (length < 4) {
        result.status = ParseStatus::BadLength;
        result.consumed = 3;
        return result;
    }
    if (input.size() < length + 3)
        return result;
    // From here on, consumed covers the whole frame, even when the result is BadMode, BadLength or
    // BadCrc.
    result.consumed = length + 3;
    const std::uint16_t mode = u16At(input, 3);
    Addressing &addressing = result.request.addressing;
    addressing.crc = (mode & 0x0001) != 0;
    // Bit 0 is masked off before matching, so 0x8801 is read as ById with a CRC; any other word is
    // BadMode.
    switch (mode & 0xFFFE) {
    case 0x8000:
        addressing.mode = AddressMode::None;
        break;
    case 0x8800:
        addressing.mode = AddressMode::ById;
        break;
    case 0x8400:
        addressing.mode = AddressMode::BySerial;
        break;
    default:
        result.status = ParseStatus::BadMode;
        return result;
    }
    const int width = addressWidth(addressing.mode);
    const int crcBytes = addressing.crc ? 2 : 0;
    // For example, BySerial with a CRC needs a length of at least 10.
    if (length < 4 + width + crcBytes) {
        result.status = ParseStatus::BadLength;
        return result;
    }
    if (addressing.crc) {
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(input.constData());
        // With length 11, the CRC is taken over bytes 1 to 11 and compared with bytes 12 and 13,
        // the last two of the frame.
        const std::uint16_t expected = crc16Kermit(bytes + 1, static_cast<std::size_t>(length));
        if (expected != u16At(input, length + 1)) {
            result.status = ParseStatus::BadCrc;
            return result;
        }
    }
    result.request.command = u16At(input, 5);
    if (addressing.mode == AddressMode::ById)
        addressing.deviceId = u16At(input, 7);
    else if (addressing.mode == AddressMode::BySerial)
        addressing.serial = (static_cast<std::uint32_t>(u16At(input, 7)) << 16) | u16At(input, 9);
    // The payload is what remains after the mode word and command (4 bytes), the address and the
    // CRC.
    result.request.payload = input.mid(7 + width, length - 4 - width - crcBytes);
    result.status = ParseStatus::Ok;
    return result;
}

void ReplyCollector::reset()
{
    std::memset(m_buffer, 0, sizeof m_buffer);
    m_count = 0;
}

bool ReplyCollector::feed(std::uint8_t byte)
{
    // Every byte lands at slot m_count, but the count only advances once a 0x06 has opened a
    // frame. Earlier bytes keep overwriting slot 0, and reaching 1500 sets the count back to 0 to
    // start hunting again.
    m_buffer[m_count] = byte;
    if (m_count > 0 || byte == kReplyAck)
        ++m_count;
    if (m_count >= kReplyBufferSize)
        m_count = 0;
    return isComplete();
}

bool ReplyCollector::isComplete() const
{
    // This is tested after every byte, so the first count that matches the length field wins. For
    // 06 00 04 80 00 12 34 the length is 4 and the count is 7. The caller must call reset before
    // the next frame.
    return m_count >= kMinReplyLength && ((m_buffer[1] << 8) | m_buffer[2]) == m_count - 3;
}

bool replyHasCrc(const std::uint8_t *reply, int count)
{
    // Byte 4 is the low byte of the mode word.
    return count > 4 && (reply[4] & 0x01) != 0;
}

bool replyCrcMatches(const std::uint8_t *reply, int count)
{
    if (count < 5)
        return false;
    // The CRC is computed over everything except the start byte and the two carried bytes.
    const std::uint16_t computed = crc16Kermit(reply + 1, static_cast<std::size_t>(count - 3));
    const std::uint16_t carried = static_cast<std::uint16_t>((reply[count - 2] << 8) | reply[count - 1]);
    return computed == carried;
}

int removeAddressBytes(std::uint8_t *reply, int count, AddressMode mode)
{
    const int width = addressWidth(mode);
    // With no address bytes, the reply is returned unchanged.
    if (width == 0)
        return count;
    // Bytes 7+width .. count+width-1 move down to 7 .. count-1 (the tail past the reply is
    // part of the buffer, as the collector's buffer is always larger than the frame).
    for (int i = 7; i < count; ++i)
        reply[i] = reply[i + width];
    return count - width;
}

QString hexText(const std::uint8_t *bytes, int count)
{
    // Each byte becomes two upper-case digits and a space, so {0x0A, 0xFF} becomes "0A FF ".
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(count * 3);
    for (int i = 0; i < count; ++i) {
        text.append(QLatin1Char(digits[bytes[i] >> 4]));
        text.append(QLatin1Char(digits[bytes[i] & 0x0F]));
        text.append(QLatin1Char(' '));
    }
    return text;
}

QString hexText(const QByteArray &bytes)
{
    return hexText(reinterpret_cast<const std::uint8_t *>(bytes.constData()), static_cast<int>(bytes.size()));
}

} // namespace q3l

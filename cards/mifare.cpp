/*
 * Builds and parses the MIFARE Classic payloads of the reader's ID-sector and block commands. Each
 * encoder returns the bytes to send along with the spans that hold key bytes, and a block write
 * begins with the read request, so both share one header layout. The decoders return nullopt for
 * any reply count they do not know. The trailer helpers let a caller recognise a sector trailer
 * and check its access bytes before writing it.
 */
#include "mifare.h"

namespace q3l {

namespace {
constexpr int kKeyOffset = 16;
constexpr int kBlockHeaderBytes = 16;

std::uint8_t keyType(bool keyB)
{
    return keyB ? kMifareKeyB : kMifareKeyA;
}

QByteArray blockHeader(const BlockAddress &address, const std::optional<QByteArray> &key)
{
    // Bytes 3-15 stay zero. With a key, its 6 bytes (cut or zero-padded) and two zeros follow at
    // offset 16, giving 24 bytes.
    QByteArray out(kBlockHeaderBytes, '\0');
    out[0] = static_cast<char>(keyType(address.keyB));
    out[1] = static_cast<char>(address.sector);
    out[2] = static_cast<char>(address.block);
    if (key) {
        out.append(key->left(kMifareKeyBytes));
        out.append(kMifareKeyBytes - qMin<int>(kMifareKeyBytes, key->size()), '\0');
        out.append(2, '\0');
    }
    return out;
}
} // namespace

QByteArray encodeIdSector(const IdSectorSettings &settings, const QByteArray &key)
{
    QByteArray out;
    out.append(static_cast<char>(settings.enabled ? 1 : 0));
    out.append(static_cast<char>(keyType(settings.keyB)));
    out.append(static_cast<char>(settings.sector));
    out.append(static_cast<char>(settings.block));
    out.append(static_cast<char>(settings.start));
    out.append(static_cast<char>(settings.bytes));
    out.append(static_cast<char>(settings.reverse ? 1 : 0));
    out.append(static_cast<char>(settings.keyErrorSignal));
    out.append(key.left(kMifareKeyBytes));
    // Pads the 8 setting bytes and up to 6 key bytes to 16, so a key shorter than 6 leaves zeros
    // where its missing bytes would be.
    out.append(16 - out.size(), '\0');
    return out;
}

KeySpans idSectorKeyBytes()
{
    return { KeySpan { 8, kMifareKeyBytes } };
}

std::optional<IdSectorSettings> decodeIdSector(const std::uint8_t *reply, int count)
{
    if (count != kIdSectorReplyCount)
        return std::nullopt;
    IdSectorSettings s;
    s.enabled = reply[7] == 1;
    // Any byte other than the key A code counts as key B.
    s.keyB = reply[8] != kMifareKeyA;
    s.sector = reply[9];
    s.block = reply[10];
    s.start = reply[11];
    s.bytes = reply[12];
    s.reverse = reply[13] == 1;
    s.keyErrorSignal = reply[14];
    return s;
}

BlockRequest encodeBlockRead(const BlockAddress &address, const std::optional<QByteArray> &key)
{
    BlockRequest request { blockHeader(address, key), {} };
    if (key)
        request.keys.append(KeySpan { kKeyOffset, kMifareKeyBytes });
    return request;
}

BlockRequest encodeBlockWrite(const BlockAddress &address, const std::optional<QByteArray> &key, const QByteArray &data)
{
    BlockRequest request = encodeBlockRead(address, key);
    // This is 16 without a key and 24 with one. For example, with a key, a trailer's key A spans
    // bytes 24-29 and key B spans bytes 34-39.
    const int dataOffset = static_cast<int>(request.payload.size());
    request.payload.append(data.left(kMifareBlockBytes));
    request.payload.append(kMifareBlockBytes - qMin<int>(kMifareBlockBytes, data.size()), '\0');
    if (isSectorTrailer(address.sector, address.block)) {
        // A trailer holds key A in bytes 0-5 and key B in bytes 10-15.
        request.keys.append(KeySpan { dataOffset, kMifareKeyBytes });
        request.keys.append(KeySpan { dataOffset + 10, kMifareKeyBytes });
    }
    return request;
}

std::optional<BlockReply> decodeBlockReply(const std::uint8_t *reply, int count)
{
    if (count != kBlockReplyCount && count != kBlockRefusedReplyCount)
        return std::nullopt;
    BlockReply out;
    // The UID sits at reply bytes 15-22 and the block at 23-38, so 39 = 23 + 16.
    out.uid = QByteArray(reinterpret_cast<const char *>(reply + 15), 8);
    out.authenticated = count == kBlockReplyCount;
    if (out.authenticated)
        out.data = QByteArray(reinterpret_cast<const char *>(reply + 23), kMifareBlockBytes);
    return out;
}

QString uidText(const QByteArray &uid)
{
    QByteArray reversed;
    for (auto it = uid.crbegin(); it != uid.crend(); ++it)
        reversed.append(*it);
    return QStringLiteral("UID:") + QString::fromLatin1(reversed.toHex().toUpper());
}

bool isSectorTrailer(int sector, int block)
{
    return sector < 32 && block == 3;
}

bool trailerAccessBitsValid(const QByteArray &trailer)
{
    if (trailer.size() < 9)
        return false;
    const auto b6 = static_cast<std::uint8_t>(trailer[6]);
    const auto b7 = static_cast<std::uint8_t>(trailer[7]);
    const auto b8 = static_cast<std::uint8_t>(trailer[8]);
    const int c1 = b7 >> 4, c2 = b8 & 0x0F, c3 = b8 >> 4;
    // Each nibble of byte 6 and the low nibble of byte 7 must be the complement of its partner.
    // For example, FF 07 80 gives C1 0, C2 0 and C3 8, and the nibbles F, F and 7 match them.
    return (b6 & 0x0F) == (~c1 & 0x0F) && (b6 >> 4) == (~c2 & 0x0F) && (b7 & 0x0F) == (~c3 & 0x0F);
}

} // namespace q3l

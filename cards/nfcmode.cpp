/*
 * Encodes the reader's NFC mode request and decodes its reply and the NDEF read reply; both
 * decoders return nullopt for an unknown count.
 */
#include "nfcmode.h"

#include "bytes.h"

namespace q3l {

namespace {
// At offset 0 the data starts with the NDEF length (2 bytes) and a short Text record's
// header, type and status byte and language code (7 bytes).
constexpr int kTextSkipAtStart = 9;
} // namespace

QByteArray encodeNfcMode(const NfcMode &mode, const QByteArray &sidKey)
{
    QByteArray out;
    out.append(static_cast<char>(mode.mode & 0xFF));
    appendU32(out, mode.siteId);
    out.append(static_cast<char>(mode.errorSignal & 0xFF));
    out.append(static_cast<char>(mode.source & 0xFF));
    // Byte 7 is zero, so the key bytes begin at offset 8, where kNfcModeKeyBytes marks them. The
    // key is cut or zero-padded to 8 bytes.
    out.append('\0');
    QByteArray key = sidKey.left(kNfcSidKeyBytes);
    key.append(kNfcSidKeyBytes - key.size(), '\0');
    out.append(key);
    return out;
}

std::optional<NfcMode> decodeNfcMode(const std::uint8_t *reply, int count)
{
    if (count != kNfcModeReplyCount)
        return std::nullopt;
    NfcMode mode;
    // Bits 4-6 of byte 7 are dropped.
    mode.mode = reply[7] & 0x0F;
    mode.polling = (reply[7] & 0x80) != 0;
    mode.siteId = readU32(reply, 8);
    mode.errorSignal = reply[12];
    mode.source = reply[13];
    return mode;
}

QString nfcSiteIdText(quint32 siteId)
{
    // Eight uppercase hex digits, zero-padded: 0x1A gives "0000001A".
    return QStringLiteral("%1").arg(siteId, 8, 16, QLatin1Char('0')).toUpper();
}

QByteArray ndefReadPayload(quint16 offset)
{
    QByteArray out;
    appendU16(out, offset);
    out.append(6, '\0');
    return out;
}

std::optional<NdefData> decodeNdefRead(const std::uint8_t *reply, int count, quint16 offset)
{
    int bytes = 0;
    if (count == 31)
        bytes = 16;
    else if (count == 47)
        bytes = 32;
    else
        return std::nullopt;
    NdefData out;
    out.data = QByteArray(reinterpret_cast<const char *>(reply + 15), bytes);
    const int start = offset == 0 ? kTextSkipAtStart : 0;
    // A start past the end of the data yields an empty text. At offset 0, a 16-byte read leaves at
    // most 7 text bytes.
    QByteArray text = out.data.mid(start);
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    out.text = QString::fromUtf8(text);
    return out;
}

} // namespace q3l

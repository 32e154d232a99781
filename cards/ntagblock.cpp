/*
 * Builds NTAG page read and write payloads and turns reply bytes into hex text.
 */
#include "ntagblock.h"

namespace q3l {

namespace {
QString hexDigits(const std::uint8_t *bytes, int first, int last, int step)
{
    QString text;
    // Runs from first to last inclusive, upward for a positive step and downward otherwise.
    for (int k = first; step > 0 ? k <= last : k >= last; k += step)
        text += QStringLiteral("%1").arg(bytes[k], 2, 16, QLatin1Char('0')).toUpper();
    return text;
}
} // namespace

QByteArray ntagReadPayload(int page)
{
    QByteArray out(kNtagBlockBytes, '\0');
    // Only the low 8 bits of the page go into byte 2.
    out[2] = static_cast<char>(page & 0xFF);
    return out;
}

QByteArray ntagWritePayload(int page, const QByteArray &data)
{
    QByteArray block = data.left(kNtagBlockBytes);
    block.append(kNtagBlockBytes - block.size(), '\0');
    return ntagReadPayload(page) + block;
}

QString ntagUidText(const std::uint8_t *reply)
{
    // Reads reply bytes 22 down to 15, so the UID reads most significant first.
    return hexDigits(reply, 22, 15, -1);
}

QString ntagBlockText(const std::uint8_t *reply)
{
    return hexDigits(reply, 23, 38, 1);
}

} // namespace q3l

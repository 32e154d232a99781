/*
 * Converts typed text into numbers or byte arrays, returning nullopt for anything that does not
 * convert completely or that falls outside the allowed range. parseNumber chooses hexadecimal by
 * prefix and otherwise falls through to parseDecimal. Each parser trims surrounding blanks itself
 * and checks the form with a regular expression before converting.
 */
#include "fields.h"

#include <QRegularExpression>

namespace q3l {

std::optional<qint64> parseNumber(const QString &text, qint64 min, qint64 max)
{
    const QString trimmed = text.trimmed();
    for (const QLatin1String prefix : { QLatin1String("0x"), QLatin1String("x"), QLatin1String("$") }) {
        if (trimmed.startsWith(prefix, Qt::CaseInsensitive)) {
            // The hex value is capped at the largest qint64, so the cast to signed cannot turn
            // negative; "0x1E" with min 0 and max 255 gives 30.
            const auto value = parseHexNumber(trimmed.mid(prefix.size()), 0x7FFFFFFFFFFFFFFFULL);
            if (!value || static_cast<qint64>(*value) < min || static_cast<qint64>(*value) > max)
                return std::nullopt;
            return static_cast<qint64>(*value);
        }
    }
    return parseDecimal(trimmed, min, max);
}

std::optional<qint64> parseDecimal(const QString &text, qint64 min, qint64 max)
{
    // At most 18 digits keeps every match within qint64, so toLongLong cannot overflow; "-5"
    // passes the pattern and is then judged against min.
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]{1,18}$"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

std::optional<quint64> parseHexNumber(const QString &text, quint64 max)
{
    // Up to 16 digits fit in quint64; the pattern rejects signs, prefixes and inner blanks before
    // any conversion.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,16}$"));
    const QString trimmed = text.trimmed();
    if (!hex.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const quint64 value = trimmed.toULongLong(&ok, 16);
    if (!ok || value > max)
        return std::nullopt;
    return value;
}

std::optional<QByteArray> parseHexBytes(const QString &text, int byteCount)
{
    // The pattern demands whole digit pairs, so empty or odd-length text is refused even with
    // byteCount = -1; "0A1B" with byteCount 2 gives the bytes 0x0A and 0x1B.
    static const QRegularExpression hex(QStringLiteral("^(?:[0-9A-Fa-f]{2})+$"));
    const QString trimmed = text.trimmed();
    if (!hex.match(trimmed).hasMatch())
        return std::nullopt;
    if (byteCount >= 0 && trimmed.size() != 2 * byteCount)
        return std::nullopt;
    return QByteArray::fromHex(trimmed.toLatin1());
}

} // namespace q3l

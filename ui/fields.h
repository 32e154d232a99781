#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace q3l {

// Strict number entry: a typed value either converts completely or is refused (never a
// silent fallback that would then be written to a reader).

// Number entry: decimal, or hexadecimal after a "0x", "x" or "$" prefix ("$1E" = 30,
// "x10" = 16), whose value lies in [min, max]. Blanks around the text are ignored.
std::optional<qint64> parseNumber(const QString &text, qint64 min, qint64 max);
// Decimal text only, whose value lies in [min, max].
std::optional<qint64> parseDecimal(const QString &text, qint64 min, qint64 max);
// Hexadecimal digits only (no prefix) whose value lies in [0, max].
std::optional<quint64> parseHexNumber(const QString &text, quint64 max);
// Hex field: exactly 2n hexadecimal digits give n bytes, read two characters per byte from
// the left. With byteCount >= 0 the text must give exactly that many bytes; with -1 any
// number from one on. Blanks around the text are ignored, blanks inside are not allowed.
std::optional<QByteArray> parseHexBytes(const QString &text, int byteCount);

// Why a field was refused, for the status panel.
struct FieldError {
    QString field; // caption of the field as the user sees it
    QString value; // what it holds (never shown for a secret field)
    QString expected; // what it should hold
    bool secret = false; // a key: the message names the field and the form, never the text
};

} // namespace q3l

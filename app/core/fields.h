#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace q3l {

// Strict number entry: a typed value either converts completely or is refused (never a
// silent fallback that would then be written to a reader).

// Decimal text whose value lies in [min, max].
std::optional<qint64> parseDecimal(const QString &text, qint64 min, qint64 max);
// Hexadecimal digits only (no prefix) whose value lies in [0, max].
std::optional<quint64> parseHexNumber(const QString &text, quint64 max);

// Why a field was refused, for the status panel.
struct FieldError {
    QString field; // caption of the field as the user sees it
    QString value; // what it holds
    QString expected; // what it should hold
};

} // namespace q3l

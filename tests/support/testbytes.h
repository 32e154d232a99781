#pragma once

#include <QByteArray>

// Bytes from hexadecimal text with blanks between them, as the byte strings of a frame are
// written: hex("06 00 0C 80").
inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

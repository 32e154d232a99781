#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace q3l {

// The code page a reader uses for texts that are not sent as UTF-16, as its display
// settings choose it ("GB2312", or BIG5 for everything else).
enum class ReaderCodePage : std::uint8_t { Big5, Gb2312 };

ReaderCodePage codePageFromName(const QString &encodingName);
QString codePageName(ReaderCodePage codePage);

// How a reader text travels: as UTF-16 code units high byte first, or as bytes of the
// reader's code page.
struct ReaderTextForm {
    bool unicode = false;
    ReaderCodePage codePage = ReaderCodePage::Big5;
};

enum class TextFault : std::uint8_t {
    None,
    NotEncodable, // a character the code page does not have
    TooLong, // more bytes than the field holds
};

struct EncodedText {
    QByteArray bytes; // exactly the field's size, zero-filled after the text
    TextFault fault = TextFault::None;
    int neededBytes = 0; // bytes the text needs in this form
    bool ok() const { return fault == TextFault::None; }
};

// Encodes a text for a fixed field of fieldBytes bytes. A text that cannot be encoded or
// does not fit is refused (never cut): fault says why and bytes is empty.
EncodedText encodeReaderText(const QString &text, ReaderTextForm form, int fieldBytes);

// The longest beginning of the text, in whole characters, that fits maxBytes bytes in this
// form, zero-filled to fieldBytes. A character the code page lacks is still refused.
EncodedText encodeReaderTextPrefix(const QString &text, ReaderTextForm form, int maxBytes, int fieldBytes);

// Decodes a field read back from a reader: stops at the first zero byte (code page) or zero
// unit (UTF-16) inside the field.
QString decodeReaderText(const std::uint8_t *bytes, int fieldBytes, ReaderTextForm form);
QString decodeReaderText(const QByteArray &bytes, ReaderTextForm form);

// Characters up to U+0020 removed at both ends (titles and status texts are sent trimmed).
QString trimControlAndBlank(const QString &text);

} // namespace q3l

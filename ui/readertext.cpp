/*
 * Converts reader texts between QString and fixed-size byte fields. A text travels either as
 * UTF-16 units, high byte first, or as Big5/GB2312 bytes through a QStringEncoder or
 * QStringDecoder picked by ReaderCodePage. encodeWhole is the single encoding step.
 * encodeReaderText refuses a text that does not fit, while encodeReaderTextPrefix re-encodes one
 * character at a time to keep the longest fitting beginning. Both pad with zeros to the field
 * size, and decodeReaderText treats the first zero as the end of the text.
 */
#include "readertext.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace q3l {

namespace {

const char *encoderName(ReaderCodePage codePage)
{
    // Any value other than Gb2312 picks Big5, the same default codePageFromName uses.
    return codePage == ReaderCodePage::Gb2312 ? "GB2312" : "Big5";
}

// The bytes of the text in this form, or nullopt when a character cannot be encoded.
std::optional<QByteArray> encodeWhole(const QString &text, ReaderTextForm form)
{
    // UTF-16 form cannot fail: each QChar becomes two bytes, for example U+4E2D gives 0x4E 0x2D,
    // and a surrogate pair takes four bytes.
    if (form.unicode) {
        QByteArray out;
        out.reserve(text.size() * 2);
        for (const QChar c : text) {
            out.append(static_cast<char>(c.unicode() >> 8));
            out.append(static_cast<char>(c.unicode() & 0xFF));
        }
        return out;
    }
    QStringEncoder encoder(encoderName(form.codePage));
    const QByteArray out = encoder.encode(text);
    // One unmappable character refuses the whole text instead of letting a replacement byte
    // through.
    if (encoder.hasError())
        return std::nullopt;
    return out;
}

EncodedText refused(TextFault fault, int needed)
{
    EncodedText result;
    result.fault = fault;
    result.neededBytes = needed;
    return result;
}

} // namespace

ReaderCodePage codePageFromName(const QString &encodingName)
{
    // Only "GB2312", in any case and with blanks around it, picks Gb2312; an empty or unknown name
    // gives Big5.
    return encodingName.trimmed().compare(QLatin1String("GB2312"), Qt::CaseInsensitive) == 0 ? ReaderCodePage::Gb2312
                                                                                            : ReaderCodePage::Big5;
}

QString codePageName(ReaderCodePage codePage)
{
    return codePage == ReaderCodePage::Gb2312 ? QStringLiteral("GB2312") : QStringLiteral("BIG5");
}

EncodedText encodeReaderText(const QString &text, ReaderTextForm form, int fieldBytes)
{
    const auto bytes = encodeWhole(text, form);
    // No byte count exists for an unencodable text, so neededBytes is 0.
    if (!bytes)
        return refused(TextFault::NotEncodable, 0);
    const int needed = static_cast<int>(bytes->size());
    // Example: a 5-character text in UTF-16 needs 10 bytes; with fieldBytes 8 it is refused with
    // neededBytes 10 and empty bytes.
    if (needed > fieldBytes)
        return refused(TextFault::TooLong, needed);
    EncodedText result;
    result.bytes = *bytes;
    result.bytes.append(fieldBytes - needed, '\0');
    result.neededBytes = needed;
    return result;
}

EncodedText encodeReaderTextPrefix(const QString &text, ReaderTextForm form, int maxBytes, int fieldBytes)
{
    // The whole text is checked first, so a character the code page lacks refuses it even when
    // that character lies past the cut.
    if (!encodeWhole(text, form))
        return refused(TextFault::NotEncodable, 0);
    // Whole characters only: a surrogate pair or a double-byte character is never split.
    QByteArray kept;
    qsizetype i = 0;
    while (i < text.size()) {
        // A high surrogate is taken together with the unit after it, so a pair is never split; a
        // high surrogate in last place is taken alone.
        const qsizetype length = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray piece = *encodeWhole(text.mid(i, length), form);
        // Stops at the first character that would overflow, so a later, shorter character is never
        // squeezed in. Example: Big5 "ab中" with maxBytes 3 keeps "ab", because 中 needs 2 more
        // bytes.
        if (kept.size() + piece.size() > maxBytes)
            break;
        kept += piece;
        i += length;
    }
    EncodedText result;
    result.bytes = kept;
    result.bytes.append(fieldBytes - static_cast<int>(kept.size()), '\0');
    // Here neededBytes is the length kept, not the length of the whole text.
    result.neededBytes = static_cast<int>(kept.size());
    return result;
}

QString decodeReaderText(const std::uint8_t *bytes, int fieldBytes, ReaderTextForm form)
{
    if (form.unicode) {
        QString out;
        // With an odd fieldBytes the last byte is never read; a zero unit ends the text.
        for (int i = 0; i + 1 < fieldBytes; i += 2) {
            const char16_t unit = static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
            if (unit == 0)
                break;
            out.append(QChar(unit));
        }
        return out;
    }
    int length = 0;
    // In code-page form the text ends at the first zero byte, or at the end of the field.
    while (length < fieldBytes && bytes[length] != 0)
        ++length;
    QStringDecoder decoder(encoderName(form.codePage));
    return decoder.decode(QByteArrayView(reinterpret_cast<const char *>(bytes), length));
}

QString decodeReaderText(const QByteArray &bytes, ReaderTextForm form)
{
    return decodeReaderText(reinterpret_cast<const std::uint8_t *>(bytes.constData()), static_cast<int>(bytes.size()), form);
}

QString trimControlAndBlank(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Every unit up to U+0020 counts as blank here, including tabs and line breaks; blanks inside
    // the text stay.
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

} // namespace q3l

/*
 * Describes a lift call frame as a list of fixed-width byte fields: a 12-byte header, 20 bytes of
 * data fields and, in the multiple-floor form only, a floor bitmap of 4 or 8 bytes by lift size.
 * callFieldWidths is the single source of those widths. Default fields, building a frame (joining
 * with width checks) and splitting one (cutting at the widths) all follow it, so a frame is 32, 36
 * or 40 bytes. Other helpers prefix a frame with one byte for the test and call-mode payloads, set
 * floor bits, and recognise a stored call in a reply by trying each form and size.
 */
#include "callframe.h"

#include "transaction.h"

namespace q3l {

namespace {

// Identifier, length, address device type and number, sender device type and number,
// reserve.
constexpr int kHeaderWidths[] = { 2, 2, 1, 1, 1, 1, 4 };
// The data fields of both forms share their widths: command No., data length, terminal
// No., verification type and location, hall call, reserve, boarding floor, destination floor
// (a reserve with multiple floors), board F/R, dest F/R (a reserve), call attribute, nonstop
// op, call mode, sequence No., then two reserves (single floor) or the front and rear bitmap
// lengths (multiple floors, the bitmap follows).
constexpr int kDataWidths[] = { 1, 1, 2, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1 };

// Defaults are written as hex text, two digits per byte, so each decodes to exactly its field's
// width; the header and data lists line up with kHeaderWidths and kDataWidths entry for entry.
constexpr const char *kHeaderDefaults[] = { "1730", "0014", "01", "01", "11", "01", "00000000" };
constexpr const char *kSingleDataDefaults[]
    = { "01", "12", "0001", "01", "01", "00", "00", "0001", "0000", "01", "01", "00", "00", "00", "01", "00", "00" };
constexpr const char *kMultiDataDefaults[]
    = { "02", "16", "0001", "01", "01", "00", "00", "0001", "0000", "01", "00", "00", "00", "00", "00", "04", "00" };

// Frame length, data length and bitmap length of the multiple-floor form per lift size.
struct LiftSizeFields {
    const char *length;
    const char *dataLength;
    const char *frontLength;
};
LiftSizeFields liftSizeFields(LiftSize size)
{
    // Floors32 gives 24 bytes after the header (20 data plus 4 bitmap, 0x18) and a data length of
    // 0x16, two less. Every other size takes the 64-floor values: 28 (0x1C), 0x1A, and a bitmap
    // length of 8.
    if (size == LiftSize::Floors32)
        return { "0018", "16", "04" };
    return { "001C", "1A", "08" };
}

QByteArray hexBytes(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

} // namespace

int bitmapBytes(LiftSize size)
{
    // One bit per floor: 4 bytes for 32 floors, 8 for 64.
    return size == LiftSize::Floors32 ? 4 : 8;
}

int callFrameBytes(CallForm form, LiftSize size)
{
    int bytes = 0;
    // The single-floor form has no bitmap, so its 32 bytes do not depend on size.
    for (int width : callFieldWidths(form, size))
        bytes += width;
    return bytes;
}

QList<int> callFieldWidths(CallForm form, LiftSize size)
{
    QList<int> widths(std::begin(kHeaderWidths), std::end(kHeaderWidths));
    widths.append(QList<int>(std::begin(kDataWidths), std::end(kDataWidths)));
    if (form == CallForm::MultipleFloors)
        widths.append(bitmapBytes(size));
    return widths;
}

QList<QByteArray> defaultCallFields(CallForm form, LiftSize size)
{
    QList<QByteArray> fields;
    for (const char *text : kHeaderDefaults)
        fields.append(hexBytes(text));
    if (form == CallForm::SingleFloor) {
        for (const char *text : kSingleDataDefaults)
            fields.append(hexBytes(text));
        return fields;
    }
    for (const char *text : kMultiDataDefaults)
        fields.append(hexBytes(text));
    // The bitmap starts empty, with no floor selected.
    fields.append(QByteArray(bitmapBytes(size), '\0'));
    const LiftSizeFields sized = liftSizeFields(size);
    // Header length, data length and front bitmap length are overwritten to match the lift size,
    // replacing the values the default lists hold for these three fields.
    fields[FieldLength] = hexBytes(sized.length);
    fields[FieldDataLength] = hexBytes(sized.dataLength);
    fields[FieldFrontLength] = hexBytes(sized.frontLength);
    return fields;
}

std::optional<QByteArray> buildCallFrame(CallForm form, LiftSize size, const QList<QByteArray> &fields)
{
    const QList<int> widths = callFieldWidths(form, size);
    // A frame is built only when the field count and every field's width match exactly; nothing is
    // padded or cut, and one wrong field rejects the whole frame.
    if (fields.size() != widths.size())
        return std::nullopt;
    QByteArray frame;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].size() != widths[i])
            return std::nullopt;
        frame.append(fields[i]);
    }
    return frame;
}

std::optional<QList<QByteArray>> splitCallFrame(CallForm form, LiftSize size, const QByteArray &frame)
{
    // Only a frame of exactly the expected size is split, so every piece gets its full width.
    if (frame.size() != callFrameBytes(form, size))
        return std::nullopt;
    QList<QByteArray> fields;
    int at = 0;
    for (int width : callFieldWidths(form, size)) {
        fields.append(frame.mid(at, width));
        at += width;
    }
    return fields;
}

QByteArray callTestPayload(std::uint8_t wait, const QByteArray &frame)
{
    // The wait byte goes first, then the frame unchanged.
    return QByteArray(1, static_cast<char>(wait)) + frame;
}

QByteArray callModePayload(CallForm form, const QByteArray &frame)
{
    // The form's enum value, cast to one byte, precedes the frame.
    return QByteArray(1, static_cast<char>(form)) + frame;
}

QByteArray floorBitmap(const QList<int> &floors, LiftSize size)
{
    QByteArray bitmap(bitmapBytes(size), '\0');
    for (int floor : floors) {
        // Floors outside 1 to 32 or 1 to 64, depending on bitmap size, are skipped without error;
        // a duplicate just sets the same bit again.
        if (floor < 1 || floor > 8 * bitmap.size())
            continue;
        // Floor 1 is bit 0 of byte 0; floor 10 is bit 1 of byte 1.
        const int bit = floor - 1;
        bitmap[bit / 8] = static_cast<char>(static_cast<std::uint8_t>(bitmap[bit / 8]) | (1u << (bit % 8)));
    }
    return bitmap;
}

std::optional<StoredCall> decodeStoredCall(const std::uint8_t *reply, int count)
{
    // A null reply, or one shorter than kCallModeReplyFirst, gives nullopt.
    if (!reply || count < kCallModeReplyFirst)
        return std::nullopt;
    struct Shape {
        CallForm form;
        LiftSize size;
    };
    static constexpr Shape kShapes[] = {
        { CallForm::SingleFloor, LiftSize::Floors64 },
        { CallForm::MultipleFloors, LiftSize::Floors64 },
        { CallForm::MultipleFloors, LiftSize::Floors32 },
    };
    // A shape is taken only when reply byte 7 holds its form, byte 8 holds its frame size, and the
    // count is exactly the frame start plus that size. The three sizes (32, 40, 36) differ, so at
    // most one shape matches; the single-floor form is recorded as Floors64, since its width does
    // not depend on size.
    for (const Shape &shape : kShapes) {
        const int frameBytes = callFrameBytes(shape.form, shape.size);
        if (reply[7] != static_cast<std::uint8_t>(shape.form) || reply[8] != frameBytes || count != kCallModeReplyFirst + frameBytes)
            continue;
        const QByteArray frame(reinterpret_cast<const char *>(reply + kCallModeReplyFirst), frameBytes);
        StoredCall stored;
        stored.form = shape.form;
        stored.size = shape.size;
        // The frame has exactly frameBytes, so splitCallFrame cannot return nullopt here.
        stored.fields = *splitCallFrame(shape.form, shape.size, frame);
        return stored;
    }
    return std::nullopt;
}

QString fieldText(const QByteArray &bytes)
{
    // Upper-case hex without separators: bytes 0x17 0x30 give "1730", the same form as the default
    // tables.
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString spacedHexText(const QByteArray &bytes)
{
    return maskedHexText(bytes, 0, KeySpans());
}

} // namespace q3l

#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

namespace q3l {

// An elevator call frame is handed to the lift controller through the reader: 0x11F1 sends
// one as a test (wait byte, frame), 0x11F2 stores one as the reader's call mode (mode byte,
// frame) or, with an empty payload, reads the stored mode back.
inline constexpr std::uint16_t kCmdElevatorCallTest = 0x11F1;
inline constexpr std::uint16_t kCmdElevatorCallMode = 0x11F2;

// The two forms of call; the value is the mode byte the reader stores.
enum class CallForm : std::uint8_t { SingleFloor = 1, MultipleFloors = 2 };
// Lift size of the multiple-floor form: the floor bitmap has 4 or 8 bytes.
enum class LiftSize : std::uint8_t { Floors32, Floors64 };

inline constexpr int kFloorBoxes = 42; // floors the page offers a box for
inline constexpr int kSingleFloorFrameBytes = 32;
int bitmapBytes(LiftSize size);
int callFrameBytes(CallForm form, LiftSize size);

// Fields of a frame by their place in frame order. A field is a run of whole bytes, high
// byte first; the first seven fields are the header, the same in both forms.
enum CallFieldIndex : int {
    FieldIdentifier = 0,
    FieldLength = 1, // frame bytes after the 12-byte header
    FieldHeaderEnd = 7,
    FieldDataLength = 8, // "Data length" of both forms
    FieldFrontLength = 22, // bytes of the floor bitmap (multiple floors)
    FieldFloorBitmap = 24, // the last field of the multiple-floor form
};

// Widths in bytes of the fields, in frame order (24 fields for a single floor, 25 for
// multiple floors).
QList<int> callFieldWidths(CallForm form, LiftSize size);
// The fields of a fresh page. For multiple floors the length, data length and bitmap length
// fields follow the lift size, and the bitmap is empty.
QList<QByteArray> defaultCallFields(CallForm form, LiftSize size);

// The frame from its field values; nullopt when the number of fields or the width of any
// field is not the form's (a frame is never sent torn or shifted).
std::optional<QByteArray> buildCallFrame(CallForm form, LiftSize size, const QList<QByteArray> &fields);
// The field values of a frame of exactly the form's size.
std::optional<QList<QByteArray>> splitCallFrame(CallForm form, LiftSize size, const QByteArray &frame);

// 0x11F1: wait byte, frame.
QByteArray callTestPayload(std::uint8_t wait, const QByteArray &frame);
// 0x11F2 "Set": mode byte, frame.
QByteArray callModePayload(CallForm form, const QByteArray &frame);

// Floor n (from 1) is bit (n - 1) mod 8 of bitmap byte (n - 1) div 8, bit 0 least
// significant. Floors that the lift size has no bit for are left out.
QByteArray floorBitmap(const QList<int> &floors, LiftSize size);

// A stored call mode as the reader returns it: reply byte 7 the mode, byte 8 the frame
// length, the frame from byte 9. Only the three known shapes decode: single floor (count 41,
// length 32), multiple floors with 64 floors (count 49, length 40) or 32 floors (count 45,
// length 36).
struct StoredCall {
    CallForm form = CallForm::SingleFloor;
    LiftSize size = LiftSize::Floors64;
    QList<QByteArray> fields;
};
std::optional<StoredCall> decodeStoredCall(const std::uint8_t *reply, int count);

// Reply bytes that follow the header of a send test's reply, and of a stored mode's reply.
inline constexpr int kCallTestReplyFirst = 8;
inline constexpr int kCallModeReplyFirst = 9;
// A reply of these commands needs more than a bare acknowledge.
inline constexpr int kBareAcknowledgeCount = 7;

// A field as its box shows it: two upper-case hexadecimal digits per byte, no blanks.
QString fieldText(const QByteArray &bytes);
// Bytes as the traffic boxes show them: "%02X " per byte.
QString spacedHexText(const QByteArray &bytes);

} // namespace q3l

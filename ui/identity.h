#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "readertext.h"

namespace q3l {

// The identity request sent by connect: command 1 with payload 00 01 00 00 00 00 00 00.
inline constexpr const char *kIdentityCommandText = "0001";
inline constexpr const char *kIdentityDataText = "0001000000000000";
inline constexpr const char *kDeviceNameCommandText = "0003";

// An identity reply: 15 bytes (short form) or 23 bytes (long form, with version and PID/CID).
struct IdentityReply {
    bool longForm = false;
    quint16 modelCode = 0;
    quint16 deviceId = 0;
    quint16 version = 0; // long form only
    quint32 serial = 0;
    quint32 pidCid = 0; // long form only
};
// Decodes a normalised reply (payload from byte 7); nullopt for any other count.
std::optional<IdentityReply> decodeIdentity(const std::uint8_t *reply, int count);

// Panel texts.
QString modelPanelText(quint16 modelCode); // "MODEL:%04X"
QString versionPanelText(const IdentityReply &identity, quint16 version); // "S/N:%08X  ID:%d[  VER:%04X]"
QString pidCidPanelText(quint32 pidCid); // "PID/CID:%08X"
QString cmdIdText(quint16 deviceId); // "%04d"
QString cmdSnText(quint32 serial); // "%08X"

// The reader's own name from a 23-byte device-name reply: bytes 7-18 up to the first zero,
// blanks trimmed; nullopt when it is shorter than 4 characters or starts with 0xFF.
std::optional<QString> decodeDeviceName(const std::uint8_t *reply, int count, ReaderCodePage codePage = ReaderCodePage::Big5);

struct ModelRow {
    quint16 code;
    const char *modelName;
    const char *defaultDeviceName;
    const char *shown; // keys: R T I Q M L U K N S W w X E
    int ioCount; // -1: unchanged
};
const ModelRow *findModel(quint16 code);
int modelCount();

// Which pages and groups connect shows (true) or hides (false) for a model, in the order they
// are applied: the common step, the model's row, then the follow-up rules.
QList<QPair<QString, bool>> pageVisibilityFor(quint16 modelCode);

} // namespace q3l

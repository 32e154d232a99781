#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include "transaction.h"

namespace q3l {

inline constexpr std::uint16_t kCmdNfcMode = 0x0411;
inline constexpr std::uint16_t kCmdNdefRead = 0x0412;
inline constexpr int kNfcModeReplyCount = 15;
inline constexpr int kNfcSidKeyBytes = 8;
// The SID key travels in bytes 8-15 of the "Set" request.
inline const KeySpans kNfcModeKeyBytes = { KeySpan { 8, kNfcSidKeyBytes } };

// The reader's NFC mode: how the card number is taken from an NDEF Text record, the site
// ID, the error signal and whether it serves cards, phones or decides itself. The SID key is
// write-only and travels beside it.
struct NfcMode {
    int mode = 0; // 0 UID, 1 CUID encrypted, 2 CUID plain (test)
    quint32 siteId = 1;
    int errorSignal = 1; // 0 None, 1 LED, 2 BEEP, 3 BEEP+LED
    int source = 0; // 0 Auto, 1 Card Mode, 2 Phone Mode
    bool polling = false; // reported by the reader only

    friend bool operator==(const NfcMode &, const NfcMode &) = default;
};

// 16 bytes: mode, site ID (big-endian), error signal, card/phone, 0, the 8 key bytes.
QByteArray encodeNfcMode(const NfcMode &mode, const QByteArray &sidKey);
// Reply of "Set" and "Get" (count 15): mode in bits 0-3 of byte 7, polling in bit 7, site ID
// in bytes 8-11, error signal byte 12, card/phone byte 13.
std::optional<NfcMode> decodeNfcMode(const std::uint8_t *reply, int count);
// "00000001"
QString nfcSiteIdText(quint32 siteId);

// 8 bytes: the offset (big-endian), then zeros.
QByteArray ndefReadPayload(quint16 offset);

// NDEF data read at an offset: the data bytes and their text.
struct NdefData {
    QByteArray data;
    QString text;
};
// Count 31 carries 16 data bytes from reply byte 15, count 47 carries 32; nullopt for any
// other count. The text runs from data byte 0 (or 9 at offset 0, past the NDEF length and
// the header of a Text record with a two-letter language code) up to the first zero byte or
// the end of the data, as UTF-8.
std::optional<NdefData> decodeNdefRead(const std::uint8_t *reply, int count, quint16 offset);

} // namespace q3l

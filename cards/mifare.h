#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include "transaction.h"

namespace q3l {

inline constexpr std::uint16_t kCmdIdSector = 0x0401;
inline constexpr std::uint16_t kCmdBlockRead = 0x0403;
inline constexpr std::uint16_t kCmdBlockWrite = 0x0404;

// MIFARE Classic authentication codes.
inline constexpr std::uint8_t kMifareKeyA = 0x60;
inline constexpr std::uint8_t kMifareKeyB = 0x61;

inline constexpr int kMifareKeyBytes = 6;
inline constexpr int kMifareBlockBytes = 16;

inline constexpr int kIdSectorReplyCount = 15;
// Block read and write: UID and block, or UID only when the card did not authenticate.
inline constexpr int kBlockReplyCount = 39;
inline constexpr int kBlockRefusedReplyCount = 23;

// Where on a MIFARE Classic card the reader finds the card ID (command 0x0401).
struct IdSectorSettings {
    bool enabled = false;
    bool keyB = false;
    int sector = 0;
    int block = 0;
    int start = 0;
    int bytes = 4;
    bool reverse = false;
    int keyErrorSignal = 1; // 0 None, 1 LED, 2 BEEP, 3 BEEP+LED

    friend bool operator==(const IdSectorSettings &, const IdSectorSettings &) = default;
};

// 16 bytes: the 8 setting bytes, the 6-byte sector key, 0 0.
QByteArray encodeIdSector(const IdSectorSettings &settings, const QByteArray &key);
// The payload bytes of that request that hold the key.
KeySpans idSectorKeyBytes();
// The 8 setting bytes of a normalised reply; nullopt unless the count is 15. Values are as
// the reader sent them (a position or list index may lie outside its control's range).
std::optional<IdSectorSettings> decodeIdSector(const std::uint8_t *reply, int count);

// One block of the card on the reader: key type, sector, block within the sector.
struct BlockAddress {
    bool keyB = false;
    int sector = 1;
    int block = 0;
};

// A block request as it goes on the wire, with the payload bytes that hold keys.
struct BlockRequest {
    QByteArray payload;
    KeySpans keys;
};

// Read: 16 bytes with the reader's own key (no key given), 24 with a 6-byte key.
BlockRequest encodeBlockRead(const BlockAddress &address, const std::optional<QByteArray> &key);
// Write: the read request followed by the 16 data bytes (32 or 40 bytes). The keys of a
// sector trailer written are marked as key bytes too.
BlockRequest encodeBlockWrite(const BlockAddress &address, const std::optional<QByteArray> &key, const QByteArray &data);

struct BlockReply {
    QByteArray uid; // 8 bytes, least significant first
    bool authenticated = false;
    QByteArray data; // the 16 block bytes (authenticated replies only)
};
// nullopt for a count other than 39 or 23.
std::optional<BlockReply> decodeBlockReply(const std::uint8_t *reply, int count);
// "UID:" and the 8 UID bytes, most significant first.
QString uidText(const QByteArray &uid);

// Block 3 of the sectors with four blocks (0-31) is the sector trailer: keys and access bits.
bool isSectorTrailer(int sector, int block);
// The three access bytes (6-8) of a trailer hold each access bit and its complement; a card
// given anything else locks the sector for good.
bool trailerAccessBitsValid(const QByteArray &trailer);

} // namespace q3l

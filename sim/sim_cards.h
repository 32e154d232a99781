#pragma once

// Simulated reader: the card in the field (Mifare, CPU), ID-sector settings, CPU-card and site-ID keys.

#include <array>
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include "handlertable.h"

class QCommandLineParser;

namespace q3l::sim {

inline constexpr std::uint16_t kCmdIdSector = 0x0401;
inline constexpr std::uint16_t kCmdBlockRead = 0x0403;
inline constexpr std::uint16_t kCmdBlockWrite = 0x0404;
inline constexpr std::uint16_t kCmdCpuKey = 0x0407;
inline constexpr std::uint16_t kCmdSid2Key = 0x0408;

inline constexpr std::uint8_t kMifareKeyA = 0x60;
inline constexpr std::uint8_t kMifareKeyB = 0x61;

// A MIFARE Classic 4K card: 32 sectors of 4 blocks, then 8 sectors of 16 blocks; the last
// block of each sector is its trailer (key A, access bits, key B).
struct MifareCard {
    static constexpr int kSectors = 40;
    static constexpr int kBlocks = 256;

    QByteArray uid; // as the card sends it (4 bytes)
    std::array<QByteArray, kBlocks> blocks; // 16 bytes each
    // Sectors whose trailer was given access bits that do not check: no key opens them again.
    std::array<bool, kSectors> locked {};

    static int blockCount(int sector) { return sector < 32 ? 4 : 16; }
    static int firstBlock(int sector) { return sector < 32 ? 4 * sector : 128 + 16 * (sector - 32); }

    // What the reader does with one block: nullopt when the card does not authenticate the
    // key or refuses the access; otherwise the block as read (or as it is after the write).
    std::optional<QByteArray> read(std::uint8_t keyType, const QByteArray &key, int sector, int block) const;
    std::optional<QByteArray> write(std::uint8_t keyType, const QByteArray &key, int sector, int block, const QByteArray &data);

private:
    bool authenticate(std::uint8_t keyType, const QByteArray &key, int sector, int block) const;
};

// The card the simulator puts in the field at start: UID 04 A1 B2 C3; sector 1 opened by key
// 3C7A91E4B25D, sector 2 readable with key A but writable with key B only, every other sector
// FFFFFFFFFFFF with the transport access bits.
MifareCard defaultMifareCard();

// What one reader keeps for these commands (and the card lying on it).
struct CardsState {
    // ID sector (command 0x0401): the 8 setting bytes and the key, which is also the one the
    // reader reads and writes blocks with when no key is given ("Auto KEY").
    QByteArray idSector;
    QByteArray idSectorKey;

    MifareCard m1;

    // CPU card (command 0x0407).
    std::uint16_t cpuAppId = 0x2207;
    std::uint16_t cpuFileId = 0x5001;
    std::uint8_t cpuKeyNumber = 1;
    QByteArray cpuAppKey; // 16 bytes
    QByteArray cpuSidKey; // 8 bytes

    // Second SID key (command 0x0408): year (2), month, day, hour, minute; mode; key (8).
    QByteArray sid2Date;
    std::uint8_t sid2Mode = 0;
    QByteArray sid2Key;
};

// Command-line options of the simulator for these commands.
struct CardsOptions {
};

void addCardsHandlers(HandlerTable &table);
// Power-up state of a reader from the options.
void startCards(Reader &reader, const BusOptions &options);
void addCardsOptions(QCommandLineParser &parser);
// false, with the reason, when an option does not parse.
bool applyCardsOptions(const QCommandLineParser &parser, BusOptions &options, QString *error);

} // namespace q3l::sim

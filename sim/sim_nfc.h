#pragma once

// Simulated reader: NTAG and phone cards, NFC mode, Wiegand channel 2, exciters.

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include "handlertable.h"

class QCommandLineParser;

namespace q3l::sim {

inline constexpr std::uint16_t kCmdCardPoll = 0x0101;
inline constexpr std::uint16_t kCmdNfcBlockRead = 0x0403;
inline constexpr std::uint16_t kCmdNfcBlockWrite = 0x0404;
inline constexpr std::uint16_t kCmdNfcMode = 0x0411;
inline constexpr std::uint16_t kCmdNdefRead = 0x0412;
inline constexpr std::uint16_t kCmdWiegandChannel2 = 0x0211;
inline constexpr std::uint16_t kCmdExciter = 0x0291;
inline constexpr std::uint16_t kCmdExciterSync = 0x0292;
inline constexpr std::uint16_t kCmdExciterArea = 0x0293;
inline constexpr std::uint16_t kCmdOutputState = 0x1001;

// An NTAG216: 231 pages of 4 bytes; pages 4-225 are user memory.
inline constexpr int kNtagPages = 231;
inline constexpr int kNtagPageBytes = 4;
inline constexpr int kNtagFirstUserPage = 4;
inline constexpr int kNtagLastUserPage = 225;
// The NDEF Text record's text, in UTF-8, must leave its record short and its TLV's length
// in one byte.
inline constexpr int kNdefTextMaxBytes = 247;

// What one reader keeps for these commands.
struct NfcState {
    // Memory of the NTAG in the field (kNtagPages pages).
    QByteArray ntag;
    // NFC mode as last set: mode, site ID, error signal, card/phone, 0, SID key.
    QByteArray nfcMode;
    // The second Wiegand channel answers as a device of its own.
    std::uint32_t channel2Serial = 0;
    std::uint16_t channel2Id = 2;
    // Exciter record: mode, delay, loop (big-endian), power, 0.
    QByteArray exciter;
    std::uint16_t exciterArea = 1;
    // Polls seen, for --poll every=K.
    std::uint64_t polls = 0;
};

// What polls report (--poll).
enum class PollReport : std::uint8_t { None, Card, Keys };

// The CPU card the simulator puts in the field with --card cpu: a reader reports it only
// while its CPU-card settings (application, file, key number and both keys) are exactly the
// card's.
struct CpuCard {
    std::uint16_t appId = 0x2207;
    std::uint16_t fileId = 0x5001;
    std::uint8_t keyNumber = 1;
    QByteArray appKey = QByteArray::fromHex("8E41C2D7A95F3B60E1274D9AC58B06F3");
    QByteArray sidKey = QByteArray::fromHex("5D2AE8C4917B3F06");
    QByteArray uid = QByteArray::fromHex("3F1E9A27");
};

// Command-line options of the simulator for these commands.
struct NfcOptions {
    QString ndefText = QStringLiteral("Q3L-0001");
    bool ndef32 = false; // NDEF reads answer 32 data bytes instead of 16
    bool nfcPolling = false; // bit 7 of the NFC mode reply
    PollReport poll = PollReport::None;
    QByteArray pollKeys;
    std::uint8_t pollChannel = 0;
    int pollEvery = 1;
    CpuCard cpuCard;
};

// The UID of the NTAG in the field, as the chip holds it (7 bytes).
QByteArray ntagUid();
// A fresh NTAG216 whose user memory holds an NDEF message with one Text record.
QByteArray ntagMemory(const QString &ndefText);
// One short NDEF Text record, status 02, language "en", the text in UTF-8.
QByteArray ndefTextMessage(const QString &text);
// The NDEF message in an NTAG's memory (the first NDEF TLV from page 4); empty when there is
// none.
QByteArray ndefMessageInMemory(const QByteArray &memory);
// "--poll" value: KIND[,ch=B][,every=K] with KIND "card" or "keys=TEXT".
bool parsePollOption(const QString &text, NfcOptions &options, QString *error);
// "--cpu-card" value: any of app=HEX4, file=HEX4, keyno=1-8, key=HEX32, sid=HEX16, by commas.
bool parseCpuCardOption(const QString &text, CpuCard &card, QString *error);

void addNfcHandlers(HandlerTable &table);
// Power-up state of a reader from the options.
void startNfc(Reader &reader, const BusOptions &options);
void addNfcOptions(QCommandLineParser &parser);
// false, with the reason, when an option does not parse.
bool applyNfcOptions(const QCommandLineParser &parser, BusOptions &options, QString *error);

} // namespace q3l::sim

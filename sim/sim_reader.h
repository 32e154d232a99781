#pragma once

// Simulated reader: reader behaviour: auto-send, output interface, inputs and outputs, card and key reads.

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

#include "handlertable.h"

class QCommandLineParser;

namespace q3l::sim {

inline constexpr std::uint16_t kCmdCardRead = 0x0101;
inline constexpr std::uint16_t kCmdAutoSend = 0x0110;
inline constexpr std::uint16_t kCmdOutputInterface = 0x0202;
inline constexpr std::uint16_t kCmdIoState = 0x1001;
inline constexpr std::uint16_t kCmdIoConfig = 0x1002;

// A card or key entry that the reader reports once, on its N-th card poll.
struct ScriptedRead {
    std::uint64_t atPoll = 1;
    std::uint16_t type = 0x0001;
    std::uint16_t flag = 0;
    // What follows the status fields: the UID (8 bytes, least significant first), or the key
    // characters zero-padded to 8 or 16.
    QByteArray data;
};

// What one reader keeps for these commands.
struct ReaderIoState {
    QByteArray autoSend;
    QByteArray outputInterface;
    QByteArray ioConfig;
    std::uint16_t inputs = 0;
    std::uint16_t outputs = 0;
};

// Command-line options of the simulator for these commands.
struct ReaderIoOptions {
    std::vector<ScriptedRead> reads;
    std::uint16_t inputs = 0;
    std::uint16_t outputs = 0;
};

// Settings after power-up.
QByteArray defaultAutoSend();
QByteArray defaultOutputInterface();

// "UID[,type=HHHH][,flag=HHHH][,at=N]": UID up to 16 hexadecimal digits.
bool parseScriptedCard(const QString &text, ScriptedRead *read, QString *error);
// "TEXT[,at=N]": up to 16 printable ASCII characters.
bool parseScriptedKey(const QString &text, ScriptedRead *read, QString *error);

void addReaderIoHandlers(HandlerTable &table);
// Power-up state of a reader from the options.
void startReaderIo(Reader &reader, const BusOptions &options);
void addReaderIoOptions(QCommandLineParser &parser);
// false, with the reason, when an option does not parse.
bool applyReaderIoOptions(const QCommandLineParser &parser, BusOptions &options, QString *error);

} // namespace q3l::sim

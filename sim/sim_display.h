#pragma once

// Simulated reader: keypad, clock, display settings, titles and messages, status texts.

#include <chrono>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "handlertable.h"

class QCommandLineParser;

namespace q3l::sim {

inline constexpr std::uint16_t kCmdKeypad = 0x0301;
inline constexpr std::uint16_t kCmdClock = 0x0501;
inline constexpr std::uint16_t kCmdDisplaySettings = 0x0502;
inline constexpr std::uint16_t kCmdDisplayText = 0x0503;
inline constexpr std::uint16_t kCmdShortMessage = 0x0513;
inline constexpr std::uint16_t kCmdStatusTexts = 0x0592;

// What one reader keeps for these commands.
struct DisplayState {
    QByteArray keypad; // 16 bytes
    QByteArray display; // 16 bytes
    QByteArray statusTexts; // 24 slots of 16 bytes
    QByteArray titles[2]; // 128-byte text fields of titles #1 and #2
    // The clock: the time it was set to, and when (it runs on from there).
    QDateTime clockSetTo;
    std::chrono::steady_clock::time_point clockSetAt;
};

// Command-line options of the simulator for these commands.
struct DisplayOptions {
};

// Settings after power-up (the tool's window defaults) and the English status texts.
QByteArray defaultKeypad();
QByteArray defaultDisplaySettings();
QByteArray defaultStatusTexts();
// The reader's clock now: the time it was set to, advanced by the whole seconds since.
QDateTime readerClock(const DisplayState &state);

void addDisplayHandlers(HandlerTable &table);
// Power-up state of a reader from the options.
void startDisplay(Reader &reader, const BusOptions &options);
void addDisplayOptions(QCommandLineParser &parser);
// false, with the reason, when an option does not parse.
bool applyDisplayOptions(const QCommandLineParser &parser, BusOptions &options, QString *error);

} // namespace q3l::sim

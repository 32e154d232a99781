#pragma once

// Simulated reader: elevator call test and stored call mode.

#include <cstdint>

#include <QByteArray>
#include <QString>

#include "handlertable.h"

class QCommandLineParser;

namespace q3l::sim {

inline constexpr std::uint16_t kCmdElevatorCallTest = 0x11F1;
inline constexpr std::uint16_t kCmdElevatorCallMode = 0x11F2;

// What one reader keeps for these commands: the stored call mode (mode byte and call frame),
// none until a "Set".
struct ElevatorState {
    bool modeStored = false;
    std::uint8_t mode = 0;
    QByteArray frame;
};

// Command-line options of the simulator for these commands.
struct ElevatorOptions {
};

void addElevatorHandlers(HandlerTable &table);
// Power-up state of a reader from the options.
void startElevator(Reader &reader, const BusOptions &options);
void addElevatorOptions(QCommandLineParser &parser);
// false, with the reason, when an option does not parse.
bool applyElevatorOptions(const QCommandLineParser &parser, BusOptions &options, QString *error);

} // namespace q3l::sim

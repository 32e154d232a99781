#pragma once

// Simulated reader: elevator call test and stored call mode.

#include <QString>

#include "handlertable.h"

class QCommandLineParser;

namespace q3l::sim {

// What one reader keeps for these commands.
struct ElevatorState { };

// Command-line options of the simulator for these commands.
struct ElevatorOptions { };

void addElevatorHandlers(HandlerTable &table);
// Power-up state of a reader from the options.
void startElevator(Reader &reader, const BusOptions &options);
void addElevatorOptions(QCommandLineParser &parser);
// false, with the reason, when an option does not parse.
bool applyElevatorOptions(const QCommandLineParser &parser, BusOptions &options, QString *error);

} // namespace q3l::sim

#pragma once

// Simulated reader: keypad, clock, display settings, titles and messages, status texts.

#include <QString>

#include "handlertable.h"

class QCommandLineParser;

namespace q3l::sim {

// What one reader keeps for these commands.
struct DisplayState { };

// Command-line options of the simulator for these commands.
struct DisplayOptions { };

void addDisplayHandlers(HandlerTable &table);
// Power-up state of a reader from the options.
void startDisplay(Reader &reader, const BusOptions &options);
void addDisplayOptions(QCommandLineParser &parser);
// false, with the reason, when an option does not parse.
bool applyDisplayOptions(const QCommandLineParser &parser, BusOptions &options, QString *error);

} // namespace q3l::sim

#pragma once

// Simulated reader: reader behaviour: auto-send, output interface, inputs and outputs, card and key reads.

#include <QString>

#include "handlertable.h"

class QCommandLineParser;

namespace q3l::sim {

// What one reader keeps for these commands.
struct ReaderIoState { };

// Command-line options of the simulator for these commands.
struct ReaderIoOptions { };

void addReaderIoHandlers(HandlerTable &table);
// Power-up state of a reader from the options.
void startReaderIo(Reader &reader, const BusOptions &options);
void addReaderIoOptions(QCommandLineParser &parser);
// false, with the reason, when an option does not parse.
bool applyReaderIoOptions(const QCommandLineParser &parser, BusOptions &options, QString *error);

} // namespace q3l::sim

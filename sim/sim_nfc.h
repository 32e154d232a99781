#pragma once

// Simulated reader: NTAG and phone cards, NFC mode, Wiegand channel 2, exciters.

#include <QString>

#include "handlertable.h"

class QCommandLineParser;

namespace q3l::sim {

// What one reader keeps for these commands.
struct NfcState { };

// Command-line options of the simulator for these commands.
struct NfcOptions { };

void addNfcHandlers(HandlerTable &table);
// Power-up state of a reader from the options.
void startNfc(Reader &reader, const BusOptions &options);
void addNfcOptions(QCommandLineParser &parser);
// false, with the reason, when an option does not parse.
bool applyNfcOptions(const QCommandLineParser &parser, BusOptions &options, QString *error);

} // namespace q3l::sim

#pragma once

// Simulated reader: device administration: ID, line speed, reboot and factory default, card types, memory, short message, communication key, second serial port.

#include <QString>

#include "handlertable.h"

class QCommandLineParser;

namespace q3l::sim {

// What one reader keeps for these commands.
struct AdminState { };

// Command-line options of the simulator for these commands.
struct AdminOptions { };

void addAdminHandlers(HandlerTable &table);
// Power-up state of a reader from the options.
void startAdmin(Reader &reader, const BusOptions &options);
void addAdminOptions(QCommandLineParser &parser);
// false, with the reason, when an option does not parse.
bool applyAdminOptions(const QCommandLineParser &parser, BusOptions &options, QString *error);

} // namespace q3l::sim

#pragma once

// Simulated reader: device administration: ID, line speed, reboot and factory default, card types, memory, short message, communication
// key, second serial port.

#include <QByteArray>
#include <QString>

#include "handlertable.h"

#include <cstdint>

class QCommandLineParser;

namespace q3l::sim {

// Blocks a reader has after power-up and after a factory default.
QByteArray defaultCardTypes(); // 03 00 01 01 00 0A 00 00
QByteArray defaultSecondPort(); // 00 00 01 C2 00 00 08 01
QByteArray defaultLineSettings(); // 19200 bit/s, even parity, 8, 1

// What one reader keeps for these commands.
struct AdminState {
    QByteArray cardTypes = defaultCardTypes();
    QByteArray secondPort = defaultSecondPort();
    // The line settings last set (kept through a factory default, as the line speed is).
    QByteArray lineSettings = defaultLineSettings();
    // Communication encryption (0x5A: AES-128) and key: in memory only, never printed.
    std::uint8_t commMode = 0;
    QByteArray commKey;
    // Reboots and factory defaults taken.
    int reboots = 0;
    int factoryDefaults = 0;
};

// Command-line options of the simulator for these commands.
struct AdminOptions {
    quint32 framId = 0x7FC22508; // 2 Mbit
    quint32 flashId = 0x00C84017; // 64 Mbit
};

void addAdminHandlers(HandlerTable &table);
// Power-up state of a reader from the options.
void startAdmin(Reader &reader, const BusOptions &options);
void addAdminOptions(QCommandLineParser &parser);
// false, with the reason, when an option does not parse.
bool applyAdminOptions(const QCommandLineParser &parser, BusOptions &options, QString *error);

} // namespace q3l::sim

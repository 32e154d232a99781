#pragma once

// Simulated reader: boot loader: firmware and ISP pages, font pages.

#include <QString>

#include "handlertable.h"

class QCommandLineParser;

namespace q3l::sim {

// What one reader keeps for these commands.
struct UploadState { };

// Command-line options of the simulator for these commands.
struct UploadOptions { };

void addUploadHandlers(HandlerTable &table);
// Power-up state of a reader from the options.
void startUpload(Reader &reader, const BusOptions &options);
void addUploadOptions(QCommandLineParser &parser);
// false, with the reason, when an option does not parse.
bool applyUploadOptions(const QCommandLineParser &parser, BusOptions &options, QString *error);

} // namespace q3l::sim

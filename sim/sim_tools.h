#pragma once

// Simulated bus for the bus scan: readers that listen at given line speeds.

#include <optional>
#include <vector>

#include <QString>

class QCommandLineParser;

namespace q3l::sim {

class ReaderBus;

// "19200,19200,9600": reader i listens at the i-th speed (one of the nine reader speeds);
// "any" or 0 listens at every speed. nullopt, with the reason, when an item is not a speed.
std::optional<std::vector<int>> parseLineSpeeds(const QString &text, QString *error);

void addToolsOptions(QCommandLineParser &parser);
// Puts the readers at the speeds of --speeds; readers past the list listen at every speed.
// false, with the reason, when the option does not parse or names more readers than the bus has.
bool applyToolsOptions(const QCommandLineParser &parser, ReaderBus &bus, QString *error);

} // namespace q3l::sim

#pragma once

// Simulated reader: the card in the field (Mifare, CPU), ID-sector settings, CPU-card and site-ID keys.

#include <QString>

#include "handlertable.h"

class QCommandLineParser;

namespace q3l::sim {

// What one reader keeps for these commands.
struct CardsState { };

// Command-line options of the simulator for these commands.
struct CardsOptions { };

void addCardsHandlers(HandlerTable &table);
// Power-up state of a reader from the options.
void startCards(Reader &reader, const BusOptions &options);
void addCardsOptions(QCommandLineParser &parser);
// false, with the reason, when an option does not parse.
bool applyCardsOptions(const QCommandLineParser &parser, BusOptions &options, QString *error);

} // namespace q3l::sim

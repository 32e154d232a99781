#include "sim_cards.h"

#include <QCommandLineParser>

#include "readerlogic.h"

namespace q3l::sim {

void addCardsHandlers(HandlerTable &)
{ }

void startCards(Reader &, const BusOptions &)
{ }

void addCardsOptions(QCommandLineParser &)
{ }

bool applyCardsOptions(const QCommandLineParser &, BusOptions &, QString *)
{
    return true;
}

} // namespace q3l::sim

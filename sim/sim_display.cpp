#include "sim_display.h"

#include <QCommandLineParser>

#include "readerlogic.h"

namespace q3l::sim {

void addDisplayHandlers(HandlerTable &)
{ }

void startDisplay(Reader &, const BusOptions &)
{ }

void addDisplayOptions(QCommandLineParser &)
{ }

bool applyDisplayOptions(const QCommandLineParser &, BusOptions &, QString *)
{
    return true;
}

} // namespace q3l::sim

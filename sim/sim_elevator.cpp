#include "sim_elevator.h"

#include <QCommandLineParser>

#include "readerlogic.h"

namespace q3l::sim {

void addElevatorHandlers(HandlerTable &)
{ }

void startElevator(Reader &, const BusOptions &)
{ }

void addElevatorOptions(QCommandLineParser &)
{ }

bool applyElevatorOptions(const QCommandLineParser &, BusOptions &, QString *)
{
    return true;
}

} // namespace q3l::sim

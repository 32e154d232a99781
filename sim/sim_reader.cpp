#include "sim_reader.h"

#include <QCommandLineParser>

#include "readerlogic.h"

namespace q3l::sim {

void addReaderIoHandlers(HandlerTable &)
{ }

void startReaderIo(Reader &, const BusOptions &)
{ }

void addReaderIoOptions(QCommandLineParser &)
{ }

bool applyReaderIoOptions(const QCommandLineParser &, BusOptions &, QString *)
{
    return true;
}

} // namespace q3l::sim

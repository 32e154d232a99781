#include "sim_nfc.h"

#include <QCommandLineParser>

#include "readerlogic.h"

namespace q3l::sim {

void addNfcHandlers(HandlerTable &)
{ }

void startNfc(Reader &, const BusOptions &)
{ }

void addNfcOptions(QCommandLineParser &)
{ }

bool applyNfcOptions(const QCommandLineParser &, BusOptions &, QString *)
{
    return true;
}

} // namespace q3l::sim

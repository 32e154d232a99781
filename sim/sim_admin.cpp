#include "sim_admin.h"

#include <QCommandLineParser>

#include "readerlogic.h"

namespace q3l::sim {

void addAdminHandlers(HandlerTable &)
{ }

void startAdmin(Reader &, const BusOptions &)
{ }

void addAdminOptions(QCommandLineParser &)
{ }

bool applyAdminOptions(const QCommandLineParser &, BusOptions &, QString *)
{
    return true;
}

} // namespace q3l::sim

#include "sim_upload.h"

#include <QCommandLineParser>

#include "readerlogic.h"

namespace q3l::sim {

void addUploadHandlers(HandlerTable &)
{ }

void startUpload(Reader &, const BusOptions &)
{ }

void addUploadOptions(QCommandLineParser &)
{ }

bool applyUploadOptions(const QCommandLineParser &, BusOptions &, QString *)
{
    return true;
}

} // namespace q3l::sim

/*
 * Turns the --speeds option into the line speed of each reader on the bus. parseLineSpeeds checks
 * each comma-separated item against the nine reader speeds, with "any" or 0 standing for every
 * speed. applyToolsOptions then copies the list in order into the first readers' lineBaud.
 */
#include "sim_tools.h"

#include <algorithm>
#include <array>

#include <QCommandLineParser>
#include <QStringList>

#include "readerlogic.h"

namespace q3l::sim {

namespace {
// The only nonzero speeds accepted; 0 is accepted beside them and means every speed.
constexpr std::array<int, 9> kSpeeds = { 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600 };
const QString kSpeedsOption = QStringLiteral("speeds");
} // namespace

std::optional<std::vector<int>> parseLineSpeeds(const QString &text, QString *error)
{
    std::vector<int> speeds;
    const QStringList items = text.split(QLatin1Char(','));
    for (const QString &raw : items) {
        // Items are trimmed and lowercased, so " ANY " is read as "any"; an empty item, as from
        // "9600," or an empty option, fails toInt and is refused.
        const QString item = raw.trimmed().toLower();
        if (item == QLatin1String("any")) {
            speeds.push_back(0);
            continue;
        }
        bool ok = false;
        const int baud = item.toInt(&ok, 10);
        // Decimal only: "19200" passes, "19201" or "0x4B00" do not, and a literal "0" is kept as
        // every speed, like "any".
        if (ok && (baud == 0 || std::find(kSpeeds.begin(), kSpeeds.end(), baud) != kSpeeds.end())) {
            speeds.push_back(baud);
            continue;
        }
        if (error)
            *error = QStringLiteral("\"%1\" is not a reader line speed (4800, 9600, 19200, 38400, 57600, 115200, 230400, "
                                    "460800, 921600) or \"any\"")
                         .arg(raw.trimmed());
        return std::nullopt;
    }
    return speeds;
}

void addToolsOptions(QCommandLineParser &parser)
{
    parser.addOption({ kSpeedsOption,
        QStringLiteral("Line speed of each reader over the pseudo-terminal, in order, for example 19200,19200,9600; a reader "
                       "answers only at its speed (\"any\": at every speed, as do readers past the list)."),
        QStringLiteral("BAUD,...") });
}

bool applyToolsOptions(const QCommandLineParser &parser, ReaderBus &bus, QString *error)
{
    // Without --speeds the bus is left as it is, and that counts as success.
    if (!parser.isSet(kSpeedsOption))
        return true;
    QString why;
    const auto speeds = parseLineSpeeds(parser.value(kSpeedsOption), &why);
    if (!speeds) {
        if (error)
            *error = QStringLiteral("--speeds: %1").arg(why);
        return false;
    }
    // Example: three readers and "9600,19200,38400,57600" is refused; "9600" sets reader 0 only
    // and leaves lineBaud of the others unchanged.
    if (static_cast<int>(speeds->size()) > bus.size()) {
        if (error)
            *error = QStringLiteral("--speeds names %1 readers, but the bus has %2 (see --readers)").arg(speeds->size()).arg(bus.size());
        return false;
    }
    for (std::size_t i = 0; i < speeds->size(); ++i)
        bus.reader(static_cast<int>(i)).lineBaud = (*speeds)[i];
    return true;
}

} // namespace q3l::sim

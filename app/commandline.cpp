/*
 * Declares the tool's command-line options and turns a parsed option set into a CommandLine. It
 * checks that the link options do not conflict and that their values convert. readCommandLine
 * first fills the window options, then takes the link from at most one of --port, --tcp or --demo.
 * The TCP and demo paths share one endpoint check, so both refuse addresses with the same wording.
 * asksForHelpOrVersion works on the raw argument list and needs no parser.
 */
#include "commandline.h"

#include <QCommandLineParser>

#include "transport.h"

namespace q3l {

void addCommandLineOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Configure, test and service Q3L card readers.\n"
                                                    "Link options apply to this run only; they are stored, as the window's own "
                                                    "settings are, after a connect has identified a reader."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        { QStringLiteral("port"), QStringLiteral("Serial port to use (COM page), for example /dev/ttyUSB0 or COM3."),
            QStringLiteral("name") },
        { QStringLiteral("line"),
            QStringLiteral("Serial line settings with --port: baud,parity,data bits,stop bits, for example 115200,n,8,1."),
            QStringLiteral("settings") },
        { QStringLiteral("tcp"),
            QStringLiteral("Reader on the network (NET page): IPv4 address and TCP port, for example 192.168.3.7:8887."),
            QStringLiteral("host:port") },
        { QStringLiteral("settings"), QStringLiteral("Keep settings in this INI file instead of the standard place."),
            QStringLiteral("file") },
        { QStringLiteral("demo"),
            QStringLiteral("Try the tool on a simulated reader at 127.0.0.1:<port>; settings go to a private folder made for this run."),
            QStringLiteral("port") },
        { QStringLiteral("screenshot"), QStringLiteral("Connect, send the identity request, save a picture of the window and quit."),
            QStringLiteral("png") },
        { QStringLiteral("mute"), QStringLiteral("No beeps.") },
    });
}

std::optional<CommandLine> readCommandLine(const QCommandLineParser &parser, QString *error)
{
    // Sets the reason only when the caller passed somewhere to put it, and always yields nullopt,
    // so every check can end in a single return.
    auto fail = [error](const QString &why) -> std::optional<CommandLine> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().constFirst()));

    CommandLine line;
    line.window.settingsPath = parser.value(QStringLiteral("settings"));
    line.window.muted = parser.isSet(QStringLiteral("mute"));
    line.screenshot = parser.value(QStringLiteral("screenshot"));

    const bool port = parser.isSet(QStringLiteral("port"));
    const bool tcp = parser.isSet(QStringLiteral("tcp"));
    const bool demo = parser.isSet(QStringLiteral("demo"));
    // Counts the flags that are set: two or more of the three is a conflict, and none leaves the
    // link to the stored settings.
    if (int(port) + int(tcp) + int(demo) > 1)
        return fail(QStringLiteral("give only one of --port, --tcp and --demo"));
    // Line settings only describe a serial line, so they are refused unless a port is named too.
    if (parser.isSet(QStringLiteral("line")) && !port)
        return fail(QStringLiteral("--line goes with --port"));

    if (port) {
        LinkOverride link;
        link.useTcp = false;
        link.comPortName = parser.value(QStringLiteral("port")).trimmed();
        if (link.comPortName.isEmpty())
            return fail(QStringLiteral("--port needs a port name"));
        if (parser.isSet(QStringLiteral("line"))) {
            link.comBaudRate = parser.value(QStringLiteral("line")).trimmed();
            QString reason;
            // The text goes through the same parser the link uses, so a bad --line stops before
            // any window starts.
            if (!parseLineSettings(link.comBaudRate, &reason))
                return fail(QStringLiteral("--line: %1").arg(reason));
        }
        line.window.link = link;
    }

    auto endpoint = [&](const QString &option, const QString &text) -> std::optional<LinkOverride> {
        // Splits at the last colon: everything before it is the host and everything after it is
        // the port. Text with no colon gets an empty port, which then fails the port check.
        const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
        const QString host = colon < 0 ? text : text.left(colon);
        const QString number = colon < 0 ? QString() : text.mid(colon + 1);
        QString reason;
        // The address is checked first, so when both parts are wrong only the address is reported.
        if (!parseIpv4(host))
            reason = openFailureText(OpenFailure { OpenFailure::Address, { host } });
        else if (!parseTcpPort(number))
            reason = openFailureText(OpenFailure { OpenFailure::PortNumber, { number } });
        if (!reason.isEmpty()) {
            // fail is called here only to fill *error; the lambda returns its own empty link, so
            // the caller can stop without a second message.
            fail(QStringLiteral("%1 \"%2\": %3 (give address:port, for example 192.168.3.7:8887)").arg(option, text, reason));
            return std::nullopt;
        }
        LinkOverride link;
        link.useTcp = true;
        link.netIp = host.trimmed();
        link.netPort = number.trimmed();
        return link;
    };
    if (tcp) {
        const auto link = endpoint(QStringLiteral("--tcp"), parser.value(QStringLiteral("tcp")).trimmed());
        if (!link)
            return std::nullopt;
        line.window.link = link;
    }
    if (demo) {
        line.demoPort = parser.value(QStringLiteral("demo")).trimmed();
        // The demo port is checked as an endpoint on the loopback address, so a port that is not a
        // number or is out of range is refused with the same wording as --tcp.
        const auto link = endpoint(QStringLiteral("--demo"), QStringLiteral("127.0.0.1:") + line.demoPort);
        if (!link)
            return std::nullopt;
        line.window.link = link;
    }
    return line;
}

bool asksForHelpOrVersion(const QStringList &arguments)
{
    static const QStringList names { QStringLiteral("-h"), QStringLiteral("--help"), QStringLiteral("-?"), QStringLiteral("--help-all"),
        QStringLiteral("-v"), QStringLiteral("--version") };
    // Starts at 1 because the first entry is the program itself; an exact match in any later
    // position counts, so "--port x --help" also asks for help.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (names.contains(arguments[i]))
            return true;
    }
    return false;
}

} // namespace q3l

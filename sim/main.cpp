// q3l-sim: one or more simulated Q3L readers, reachable over loopback TCP and/or a
// pseudo-terminal, for trying the tool without hardware.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>

#include "faults.h"
#include "frontends.h"
#include "readerlogic.h"
#include "sim_tools.h"

using namespace q3l::sim;

namespace {

// A self-pipe: the signal handler writes one byte to end 1, and a notifier on end 0 quits the
// event loop outside signal context.
int g_signalPipe[2] = { -1, -1 };

// Only write(), which may be called from a signal handler. Its result is ignored because one byte
// already waiting is enough to quit.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// Lines on stdout are read by test scripts: one per line, flushed at once.
void announce(const QString &line)
{
    // One write of the whole line including the newline, flushed, so a script reading stdout sees
    // complete lines at once.
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

[[noreturn]] void usageError(const QString &message)
{
    // Usage errors exit with status 2; runtime failures later in main return 1.
    std::fprintf(stderr, "q3l-sim: %s\nTry 'q3l-sim --help'.\n", qPrintable(message));
    std::exit(2);
}

template <typename T> T hexOption(const QCommandLineParser &parser, const QString &name, T maximum)
{
    // An optional 0x prefix is stripped before base-16 parsing. Example: "0x8133" gives 0x8133,
    // while "10000" against a maximum of 0xFFFF fails and the message shows the maximum in hex.
    QString text = parser.value(name).trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 16);
    // An empty text is rejected explicitly, so "" or a lone "0x" never turns into 0.
    if (!ok || text.isEmpty() || value > maximum)
        usageError(QStringLiteral("--%1 \"%2\" is not a hexadecimal number up to %3").arg(name, parser.value(name)).arg(maximum, 0, 16));
    return static_cast<T>(value);
}

qulonglong decimalOption(const QCommandLineParser &parser, const QString &name, qulonglong minimum, qulonglong maximum)
{
    bool ok = false;
    const qulonglong value = parser.value(name).trimmed().toULongLong(&ok, 10);
    // Both bounds are inclusive: --readers accepts 1 through 1000.
    if (!ok || value < minimum || value > maximum)
        usageError(QStringLiteral("--%1 \"%2\" is not a number from %3 to %4").arg(name, parser.value(name)).arg(minimum).arg(maximum));
    return value;
}

// "127.0.0.1:PORT", "[::1]:PORT", "localhost:PORT" or just "PORT"; loopback only.
std::pair<QHostAddress, quint16> tcpEndpoint(const QString &text)
{
    QString host = QStringLiteral("127.0.0.1");
    QString port = text.trimmed();
    const qsizetype colon = port.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        host = port.left(colon);
        port = port.mid(colon + 1);
        if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
            host = host.mid(1, host.size() - 2);
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            host = QStringLiteral("127.0.0.1");
    }
    const QHostAddress address(host);
    if (address.isNull())
        usageError(QStringLiteral("--tcp \"%1\": \"%2\" is not an IP address").arg(text, host));
    // Every address outside loopback is refused before any socket is opened.
    if (!address.isLoopback())
        usageError(QStringLiteral("--tcp \"%1\": the simulator listens on loopback addresses only").arg(text));
    bool ok = false;
    const uint number = port.toUInt(&ok, 10);
    if (!ok || number > 65535)
        usageError(QStringLiteral("--tcp \"%1\": \"%2\" is not a port number (0 = any free port)").arg(text, port));
    return { address, static_cast<quint16>(number) };
}

// "--version" alone asks for the program's version; "--version HEX" (an older spelling of
// --fw-version) sets the simulated firmware version.
QStringList withFirmwareVersionOption(QStringList arguments)
{
    // Starts at 1 to skip the program name. "--version=0103" becomes "--fw-version=0103", and
    // "--version 0103" becomes "--fw-version 0103" with the value skipped. A bare "--version", or
    // one followed by another option, is kept as the version request.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument.startsWith(QLatin1String("--version="))) {
            arguments[i] = QStringLiteral("--fw-version=") + argument.mid(10);
        } else if (argument == QLatin1String("--version") && i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1Char('-'))) {
            arguments[i] = QStringLiteral("--fw-version");
            ++i;
        }
    }
    return arguments;
}

QString endpointText(const QHostAddress &address, quint16 port)
{
    // IPv6 addresses are bracketed so that the colon before the port cannot be mistaken for part
    // of the address.
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        return QStringLiteral("[%1]:%2").arg(address.toString()).arg(port);
    return QStringLiteral("%1:%2").arg(address.toString()).arg(port);
}

} // namespace

int main(int argc, char *argv[])
{
    // The plain Unix event dispatcher costs less per wake-up than the GLib one, and the
    // simulator is measured in round trips per second.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("q3l-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(Q3L_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated Q3L card readers on a loopback TCP port and/or a pseudo-terminal.\n"
                                                    "On start prints \"tcp HOST:PORT\", \"pty LINK SLAVE\" and \"ready\", one per line."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        { QStringLiteral("tcp"), QStringLiteral("Listen on HOST:PORT (loopback only; port 0 = any free port)."),
            QStringLiteral("HOST:PORT") },
        { QStringLiteral("pty"), QStringLiteral("Create a pseudo-terminal and make LINK a symlink to its slave."), QStringLiteral("LINK") },
        { QStringLiteral("model"), QStringLiteral("Model code, hexadecimal (default 8133)."), QStringLiteral("HEX"),
            QStringLiteral("8133") },
        { QStringLiteral("serial"), QStringLiteral("Serial number, hexadecimal (default 23550001)."), QStringLiteral("HEX"),
            QStringLiteral("23550001") },
        { QStringLiteral("id"), QStringLiteral("Device ID, decimal (default 1)."), QStringLiteral("N"), QStringLiteral("1") },
        { QStringLiteral("fw-version"),
            QStringLiteral("Firmware version, hexadecimal (default 0102); \"--version HEX\" is still taken for it."), QStringLiteral("HEX"),
            QStringLiteral("0102") },
        { QStringLiteral("pidcid"), QStringLiteral("PID/CID, hexadecimal (default 00000000)."), QStringLiteral("HEX"),
            QStringLiteral("00000000") },
        { QStringLiteral("name"), QStringLiteral("Device name, at most 12 ASCII characters (default READER)."), QStringLiteral("TEXT"),
            QStringLiteral("READER") },
        { QStringLiteral("readers"), QStringLiteral("Number of readers on the bus; reader i has ID id+i and serial serial+i (default 1)."),
            QStringLiteral("N"), QStringLiteral("1") },
        { QStringLiteral("identity"), QStringLiteral("Identity reply: long (16 bytes), short (8 bytes) or ack (default long)."),
            QStringLiteral("long|short|ack"), QStringLiteral("long") },
        { QStringLiteral("name-write-code"), QStringLiteral("Take device-name writes only behind this 4-byte code (default: any code)."),
            QStringLiteral("HEX8") },
        { QStringLiteral("fault"),
            QStringLiteral("Misbehave: KIND[,cmd=HEX][,every=K][,page=N][,times=T], KIND = silent, badcrc, noise, stray06, split, "
                           "trailing, ack (bare acknowledge instead of the reply), babble (noise instead of the reply, for 8 s), "
                           "flip (last payload byte inverted, CRC right), reset (connection dropped; silence on the pty), "
                           "cut=N (payload cut to N bytes) or delay=MS. page=N: only requests for upload page N; times=T: "
                           "at most T times. Repeatable."),
            QStringLiteral("FAULT") },
        { QStringLiteral("card"),
            QStringLiteral("The card in the field: m1, ntag, phone, cpu or none (default m1); or, with a card UID in "
                           "hexadecimal instead, a scripted card read. Repeatable."),
            QStringLiteral("CARD") },
        { QStringLiteral("verbose"), QStringLiteral("Log every request and reply in hex to stderr (key bytes masked).") },
    });
    // Each option group is registered before parsing so the parser knows its options; the matching
    // apply functions read the values later.
    addAdminOptions(parser);
    addReaderIoOptions(parser);
    addDisplayOptions(parser);
    addCardsOptions(parser);
    addNfcOptions(parser);
    addElevatorOptions(parser);
    addUploadOptions(parser);
    addToolsOptions(parser);
    // parse() rather than process() lets the rewritten argument list through and routes errors to
    // usageError with status 2, so help and version are handled by hand just below.
    if (!parser.parse(withFirmwareVersionOption(QCoreApplication::arguments())))
        usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (!parser.positionalArguments().isEmpty())
        usageError(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().front()));

    const QStringList tcpValues = parser.values(QStringLiteral("tcp"));
    const QStringList ptyValues = parser.values(QStringLiteral("pty"));
    if (tcpValues.isEmpty() && ptyValues.isEmpty())
        usageError(QStringLiteral("give --tcp HOST:PORT, --pty LINK or both"));

    ReaderIdentity identity;
    identity.model = hexOption<std::uint16_t>(parser, QStringLiteral("model"), 0xFFFF);
    identity.serial = hexOption<std::uint32_t>(parser, QStringLiteral("serial"), 0xFFFFFFFF);
    identity.id = static_cast<std::uint16_t>(decimalOption(parser, QStringLiteral("id"), 0, 0xFFFF));
    identity.version = hexOption<std::uint16_t>(parser, QStringLiteral("fw-version"), 0xFFFF);
    identity.pidCid = hexOption<std::uint32_t>(parser, QStringLiteral("pidcid"), 0xFFFFFFFF);
    const QString name = parser.value(QStringLiteral("name"));
    identity.name = name.toLatin1();
    // toLatin1 alone would turn non-Latin-1 characters into '?' and pass them, so every character
    // is also checked to be below 0x80.
    const bool ascii = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (identity.name.size() > kDeviceNameLength || !ascii)
        usageError(QStringLiteral("--name \"%1\" is not at most %2 ASCII characters").arg(name).arg(kDeviceNameLength));
    const int readers = static_cast<int>(decimalOption(parser, QStringLiteral("readers"), 1, 1000));
    // Computed in 64 bits so that the last reader's number cannot wrap. Example: --id 65535 with
    // --readers 2 needs ID 65536, which is rejected.
    if (identity.id + static_cast<qulonglong>(readers) - 1 > 0xFFFF
        || identity.serial + static_cast<qulonglong>(readers) - 1 > 0xFFFFFFFFULL)
        usageError(QStringLiteral("--readers %1: device IDs or serial numbers would run past their range").arg(readers));

    BusOptions options;
    const QString identityMode = parser.value(QStringLiteral("identity")).trimmed().toLower();
    if (identityMode == QLatin1String("long"))
        options.identity = IdentityMode::Long;
    else if (identityMode == QLatin1String("short"))
        options.identity = IdentityMode::Short;
    else if (identityMode == QLatin1String("ack"))
        options.identity = IdentityMode::Ack;
    else
        usageError(QStringLiteral("--identity \"%1\" is not long, short or ack").arg(identityMode));
    if (parser.isSet(QStringLiteral("name-write-code"))) {
        options.nameWriteCode = QByteArray::fromHex(parser.value(QStringLiteral("name-write-code")).toLatin1());
        if (options.nameWriteCode.size() != kNameWriteCodeLength)
            usageError(QStringLiteral("--name-write-code wants %1 bytes in hexadecimal").arg(kNameWriteCodeLength));
    }

    static const QStringList cardKinds
        = { QStringLiteral("m1"), QStringLiteral("ntag"), QStringLiteral("phone"), QStringLiteral("cpu"), QStringLiteral("none") };
    // A named kind sets the field card, and a later one replaces an earlier one. Any other value
    // is kept, in order, as a scripted card read.
    for (const QString &value : parser.values(QStringLiteral("card"))) {
        const QString kind = value.trimmed().toLower();
        if (cardKinds.contains(kind))
            options.fieldCard = kind;
        else
            options.scriptedReads.append(value.trimmed());
    }
    {
        QString error;
        // The && chain stops at the first group that fails, leaving its message in error.
        const bool ok = applyAdminOptions(parser, options, &error) && applyReaderIoOptions(parser, options, &error)
            && applyDisplayOptions(parser, options, &error) && applyCardsOptions(parser, options, &error)
            && applyNfcOptions(parser, options, &error) && applyElevatorOptions(parser, options, &error)
            && applyUploadOptions(parser, options, &error);
        if (!ok)
            usageError(error);
    }

    std::vector<FaultRule> faults;
    // Rules keep the order of the --fault options; a bad one ends the program before anything is
    // opened.
    for (const QString &text : parser.values(QStringLiteral("fault"))) {
        QString error;
        const auto rule = parseFaultRule(text, &error);
        if (!rule)
            usageError(QStringLiteral("--fault \"%1\": %2").arg(text, error));
        faults.push_back(*rule);
    }

    ReaderBus bus(identity, readers, options);
    // Applied after the bus exists, since this group works on the bus rather than on the options.
    if (QString error; !applyToolsOptions(parser, bus, &error))
        usageError(error);
    Simulator simulator { bus, faults, parser.isSet(QStringLiteral("verbose")) };

    // SIGINT/SIGTERM/SIGHUP end the event loop, so that the symlinks are removed on the way out.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        std::perror("q3l-sim: socketpair");
        return 1;
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by these signals carry on instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    // Ignored so that writing to a closed peer gives an error return instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });

    std::vector<std::unique_ptr<TcpFrontEnd>> tcpFrontEnds;
    // A failure returns 1 from main; the front ends already in the vectors are then destroyed, and
    // each PtyFrontEnd's destructor removes its symlink.
    for (const QString &value : tcpValues) {
        const auto [address, port] = tcpEndpoint(value);
        auto frontEnd = std::make_unique<TcpFrontEnd>(simulator);
        if (!frontEnd->listen(address, port)) {
            std::fprintf(stderr, "q3l-sim: cannot listen on %s: %s\n", qPrintable(value), qPrintable(frontEnd->errorString()));
            return 1;
        }
        // Reports the bound address and port, so port 0 shows the port actually chosen.
        announce(QStringLiteral("tcp %1").arg(endpointText(frontEnd->serverAddress(), frontEnd->serverPort())));
        tcpFrontEnds.push_back(std::move(frontEnd));
    }
    std::vector<std::unique_ptr<PtyFrontEnd>> ptyFrontEnds;
    for (const QString &link : ptyValues) {
        auto frontEnd = std::make_unique<PtyFrontEnd>(simulator);
        QString error;
        if (!frontEnd->open(link, &error)) {
            std::fprintf(stderr, "q3l-sim: cannot create pseudo-terminal %s: %s\n", qPrintable(link), qPrintable(error));
            return 1;
        }
        announce(QStringLiteral("pty %1 %2").arg(frontEnd->link(), frontEnd->slavePath()));
        ptyFrontEnds.push_back(std::move(frontEnd));
    }
    // Only when replies are timed to a line rate; at other times the default timer slack is kept.
    if (options.upload.lineRate > 0) {
        // Replies timed to a tenth of a millisecond: the kernel may otherwise add up to 50 us
        // of slack to every timer wake-up.
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    }
    // Printed after every tcp and pty line, so a script can start as soon as it reads this.
    announce(QStringLiteral("ready"));

    const int status = QCoreApplication::exec();
    // The front ends are closed, their symlinks removed, before the summary is printed, and while
    // simulator and app still exist.
    ptyFrontEnds.clear();
    tcpFrontEnds.clear();
    // Mean lateness in milliseconds to three decimals. Example: 12.5 ms in total over 50 replies
    // prints 0.250, and nothing is printed when no reply was timed.
    if (simulator.timedReplies > 0)
        announce(QStringLiteral("late %1 ms on average over %2 replies")
                     .arg(simulator.lateMsTotal / double(simulator.timedReplies), 0, 'f', 3)
                     .arg(simulator.timedReplies));
    return status;
}

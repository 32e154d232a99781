// Round trips per second of a 0x0204 Get against q3l-sim over TCP and over a pseudo-terminal,
// compared with a bare TCP echo on the same machine, and over TCP with the traffic monitor
// recording. Not a test: it prints numbers.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>

#include <sched.h>
#include <vector>

#include "simprocess.h"
#include "trafficrecorder.h"
#include "transaction.h"
#include "transport.h"

using namespace q3l;

namespace {

constexpr int kRounds = 1000;
constexpr int kRepeats = 7;

// Echo server mode: prints its port, echoes every byte back.
int runEchoServer()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        while (QTcpSocket *s = server.nextPendingConnection()) {
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->write(s->readAll()); });
        }
    });
    std::printf("%d\n", server.serverPort());
    std::fflush(stdout);
    return QCoreApplication::exec();
}

QCoro::Task<double> transactionsPerSecond(LinkSettings settings)
{
    Link link;
    if (!co_await link.open(settings)) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(link.openError()));
        co_return 0.0;
    }
    Transaction t(&link);
    QElapsedTimer clock;
    clock.start();
    int ok = 0;
    for (int i = 0; i < kRounds; ++i)
        ok += (co_await t.TransactCommand(0x0204, QByteArray())) && t.ReplyCount() == 15 ? 1 : 0;
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (ok != kRounds)
        std::fprintf(stderr, "%d of %d transactions failed\n", kRounds - ok, kRounds);
    co_return kRounds / seconds;
}

// Time per round trip with the traffic monitor recording over time without it, on one
// connection: pairs of short blocks, one with and one without (in turn first), so that the
// machine's other load falls on both alike; the ratio of each pair is kept.
QCoro::Task<std::vector<double>> monitorCost(LinkSettings settings)
{
    constexpr int kPairs = 100;
    constexpr int kBlock = 50;
    std::vector<double> ratios;
    Link link;
    if (!co_await link.open(settings))
        co_return ratios;
    Transaction t(&link);
    TrafficRecorder recorder;
    // As the window records: the link named afresh for every request.
    recorder.attach(t, [&settings] { return settings.netIp + QLatin1Char(':') + settings.netPort; });
    QElapsedTimer clock;
    for (int pair = 0; pair < kPairs; ++pair) {
        qint64 took[2] = { 0, 0 };
        for (int half = 0; half < 2; ++half) {
            const bool recording = (pair + half) % 2 == 1;
            recorder.setRecording(recording);
            clock.start();
            for (int i = 0; i < kBlock; ++i)
                co_await t.TransactCommand(0x0204, QByteArray());
            took[recording ? 1 : 0] = clock.nsecsElapsed();
        }
        ratios.push_back(static_cast<double>(took[1]) / static_cast<double>(took[0]));
    }
    co_return ratios;
}

QCoro::Task<double> echoPerSecond(quint16 port)
{
    LinkSettings settings;
    settings.useTcp = true;
    settings.netIp = QStringLiteral("127.0.0.1");
    settings.netPort = QString::number(port);
    Link link;
    if (!co_await link.open(settings))
        co_return 0.0;
    const QByteArray request = QByteArray::fromHex("05000480000204");
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRounds; ++i) {
        link.write(request);
        QByteArray got;
        while (got.size() < request.size()) {
            const QByteArray chunk = co_await link.readSome(500);
            if (chunk.isEmpty())
                co_return 0.0;
            got += chunk;
        }
    }
    co_return kRounds / (clock.nsecsElapsed() / 1e9);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--echo-server")))
        return runEchoServer();

    // One core for the client and both servers (children inherit it): on a shared machine the
    // cost of waking a process on another core varies from run to run far more than the code
    // under test, and pinning makes the two servers face the same wake-ups.
    if (!app.arguments().contains(QStringLiteral("--no-pin"))) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(0, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0)
            std::fprintf(stderr, "could not pin to one core; numbers will be noisier\n");
    }

    SimProcess sim;
    if (!sim.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.error()));
        return 1;
    }
    QProcess echo;
    echo.start(app.applicationFilePath(), { QStringLiteral("--echo-server") });
    if (!echo.waitForReadyRead(10000))
        return 1;
    const quint16 echoPort = static_cast<quint16>(echo.readLine().trimmed().toUInt());

    LinkSettings tcp;
    tcp.useTcp = true;
    tcp.netIp = QStringLiteral("127.0.0.1");
    tcp.netPort = QString::number(sim.tcpPort());
    LinkSettings pty;
    pty.comPortName = sim.ptyPath();
    pty.comBaudRate = QStringLiteral("115200,n,8,1");

    // Alternate the runs so that the machine's other load falls on all of them alike, and take
    // the median of each.
    std::vector<double> simTcp, simPty, bare, monitorRatio;
    for (int i = 0; i < kRepeats; ++i) {
        simTcp.push_back(QCoro::waitFor(transactionsPerSecond(tcp)));
        bare.push_back(QCoro::waitFor(echoPerSecond(echoPort)));
        simPty.push_back(QCoro::waitFor(transactionsPerSecond(pty)));
        const std::vector<double> ratios = QCoro::waitFor(monitorCost(tcp));
        monitorRatio.insert(monitorRatio.end(), ratios.begin(), ratios.end());
    }
    echo.kill();
    echo.waitForFinished();

    const double medianTcp = median(simTcp);
    const double medianPty = median(simPty);
    const double medianBare = median(bare);
    const double medianMonitor = median(monitorRatio);
    std::printf("round trips per second, median of %d runs of %d\n", kRepeats, kRounds);
    std::printf("  q3l-sim over TCP, 0x0204 Get : %10.0f\n", medianTcp);
    std::printf("  q3l-sim over pty, 0x0204 Get : %10.0f\n", medianPty);
    std::printf("  bare TCP echo                : %10.0f\n", medianBare);
    if (medianTcp > 0)
        std::printf("ratio echo / q3l-sim over TCP  : %10.2f (target at most 1.5)\n", medianBare / medianTcp);
    std::printf("round trip, monitor on / off   : %10.3f (target at most 1.05; TCP, median of %zu pairs of 50)\n", medianMonitor,
        monitorRatio.size());
    return 0;
}

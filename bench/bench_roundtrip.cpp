// Round trips per second of a 0x0204 Get against q3l-sim over TCP and over a pseudo-terminal,
// compared with a bare TCP echo on the same machine. Not a test: it prints numbers.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <QCoroTask>

#include <cstdio>

#include "simprocess.h"
#include "transaction.h"
#include "transport.h"

using namespace q3l;

namespace {

constexpr int kRounds = 2000;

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--echo-server")))
        return runEchoServer();

    SimProcess sim;
    if (!sim.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.error()));
        return 1;
    }
    QProcess echo;
    echo.start(app.applicationFilePath(), {QStringLiteral("--echo-server")});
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

    const double simTcp = QCoro::waitFor(transactionsPerSecond(tcp));
    const double simPty = QCoro::waitFor(transactionsPerSecond(pty));
    const double bare = QCoro::waitFor(echoPerSecond(echoPort));
    echo.kill();
    echo.waitForFinished();

    std::printf("round trips per second (%d each)\n", kRounds);
    std::printf("  q3l-sim over TCP, 0x0204 Get : %10.0f\n", simTcp);
    std::printf("  q3l-sim over pty, 0x0204 Get : %10.0f\n", simPty);
    std::printf("  bare TCP echo                : %10.0f\n", bare);
    if (simTcp > 0)
        std::printf("ratio echo / q3l-sim over TCP  : %10.2f (target at most 1.5)\n", bare / simTcp);
    return 0;
}

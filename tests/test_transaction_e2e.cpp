// Transactions against the simulated reader over real loopback TCP and a real pseudo-terminal.
#include <QtTest>

#include <QCoroTask>

#include "frame.h"
#include "simprocess.h"
#include "transaction.h"
#include "transport.h"

using namespace q3l;

namespace {

// Points both endpoints at the running simulator, its loopback TCP port and its pseudo-terminal
// path, and lets useTcp pick the one the link opens; the line text uses the baud,parity,data,stop
// form.
LinkSettings settingsFor(const SimProcess &sim, bool tcp)
{
    LinkSettings s;
    s.useTcp = tcp;
    s.netIp = QStringLiteral("127.0.0.1");
    s.netPort = QString::number(sim.tcpPort());
    s.comPortName = sim.ptyPath();
    s.comBaudRate = QStringLiteral("115200,n,8,1");
    return s;
}

} // namespace

class TestTransactionE2E : public QObject
{
    Q_OBJECT
private slots:
    void exchange_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QStringList>("simOptions");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("crc");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count"); // -1: not checked
        QTest::addColumn<QString>("detail");

        const QByteArray action = QByteArray::fromHex("0009000500640000");
        for (bool tcp : { true, false }) {
            const char *t = tcp ? "tcp" : "pty";
            // Prefixes every row name with tcp or pty, so each case below runs once over each
            // transport.
            auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s: %s", t, name); };
            // The last three values are the expected result, ReplyCount() and ErrorDetail; a false
            // result with an empty detail means a time-out, which the test then times.
            row("plain") << tcp << QStringList() << int(AddressMode::None) << false << 0x0204 << QByteArray() << true << 15 << "";
            row("id with crc, no payload") << tcp << QStringList() << int(AddressMode::ById) << true << 0x0201 << action << true << 7 << "";
            row("serial number") << tcp << QStringList() << int(AddressMode::BySerial) << false << 0x0204 << QByteArray() << true << 15
                                 << "";
            // A bad CRC is the one failure with its own detail text; its reply count is not
            // checked.
            row("crc failure") << tcp << QStringList { "--fault", "badcrc" } << int(AddressMode::None) << false << 0x0204 << QByteArray()
                               << false << -1 << "CRC error!";
            row("silent") << tcp << QStringList { "--fault", "silent" } << int(AddressMode::None) << false << 0x0204 << QByteArray()
                          << false << -1 << "";
            row("noise before") << tcp << QStringList { "--fault", "noise" } << int(AddressMode::None) << true << 0x0204 << QByteArray()
                                << true << 15 << "";
            row("stray 06") << tcp << QStringList { "--fault", "stray06" } << int(AddressMode::None) << false << 0x0204 << QByteArray()
                            << false << -1 << "";
            row("split") << tcp << QStringList { "--fault", "split" } << int(AddressMode::None) << false << 0x0204 << QByteArray() << true
                         << 15 << "";
            row("trailing bytes") << tcp << QStringList { "--fault", "trailing" } << int(AddressMode::None) << false << 0x0204
                                  << QByteArray() << true << 15 << "";
            // Endless noise must still end in a failure within the time limits checked below, not
            // in a hang.
            row("noise that never stops") << tcp << QStringList{"--fault", "babble"} << int(AddressMode::None) << false << 0x0204 << QByteArray() << false
                                          << -1 << "";
            // 400 ms stays under the 500 ms reply time-out checked below, so this reply is still
            // accepted.
            row("delayed 400 ms") << tcp << QStringList { "--fault", "delay=400" } << int(AddressMode::None) << false << 0x0204
                                  << QByteArray() << true << 15 << "";
        }
    }
    void exchange()
    {
        QFETCH(bool, tcp);
        QFETCH(QStringList, simOptions);
        QFETCH(int, mode);
        QFETCH(bool, crc);
        QFETCH(int, command);
        QFETCH(QByteArray, payload);
        QFETCH(bool, ok);
        QFETCH(int, count);
        QFETCH(QString, detail);

        SimProcess sim;
        QVERIFY2(sim.start(simOptions), qPrintable(sim.error()));
        Link link;
        // waitFor runs the event loop until the coroutine finishes, so the test code stays
        // sequential.
        QVERIFY2(QCoro::waitFor(link.open(settingsFor(sim, tcp))), qPrintable(link.openError()));
        Transaction t(&link);
        t.addressing = Addressing { static_cast<AddressMode>(mode), 1, 0x23550001, crc };
        // Only TransactCommand is timed; starting the simulator and opening the link fall outside
        // the measurement.
        QElapsedTimer clock;
        clock.start();
        const bool result = QCoro::waitFor(t.TransactCommand(static_cast<std::uint16_t>(command), payload));
        const qint64 elapsed = clock.elapsed();
        // Closed before the checks, because a failing QCOMPARE returns from the function at once.
        link.close();

        QCOMPARE(result, ok);
        QCOMPARE(t.ErrorDetail, detail);
        QCOMPARE(t.ReplyTimeoutMs, 500);
        // The sent bytes are compared with buildRequest for the same addressing, so the request
        // encoding must be deterministic.
        QCOMPARE(t.TxHexText, hexText(buildRequest(t.addressing, static_cast<std::uint16_t>(command), payload)));
        if (count >= 0)
            QCOMPARE(t.ReplyCount(), count);
        if (ok) {
            // The traffic text shows the reply as received, address and CRC included.
            const int wire = count + addressWidth(t.addressing.mode) + (crc ? 2 : 0);
            QCOMPARE(t.RxHexText.size(), wire * 3);
            QVERIFY(t.RxHexText.startsWith(QLatin1String("06 ")));
        }
        if (!ok && detail.isEmpty()) {
            // A time-out costs about half a second: no less, and never a hang.
            QVERIFY2(elapsed >= 450, qPrintable(QString::number(elapsed)));
            QVERIFY2(elapsed < 8000, qPrintable(QString::number(elapsed)));
        }
    }

    void staleInputIsDiscarded()
    {
        // A reply that arrives after its time-out must not be taken for the next request's reply.
        SimProcess sim;
        // One simulator serves both transports; only command 0x0204 is delayed, by 800 ms, longer
        // than the 500 ms time-out.
        QVERIFY2(sim.start({ "--fault", "delay=800,cmd=0x0204" }), qPrintable(sim.error()));
        for (bool tcp : { true, false }) {
            Link link;
            QVERIFY2(QCoro::waitFor(link.open(settingsFor(sim, tcp))), qPrintable(link.openError()));
            Transaction t(&link);
            QVERIFY(!QCoro::waitFor(t.TransactCommand(0x0204, QByteArray())));
            // 500 ms of time-out plus 500 ms of waiting passes the 800 ms delay, so the stale
            // reply already sits in the input before the next request.
            QTest::qWait(500); // the late reply arrives now
            QVERIFY(QCoro::waitFor(t.TransactCommand(0x0001, QByteArray())));
            // Word 5 of the reply must echo the new command 0x0001; finding 0x0204 there would
            // mean the stale reply was taken.
            QCOMPARE(t.replyWord(5), quint16(0x0001));
            link.close();
        }
    }

    void openFailures_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("ip");
        // A device path that does not exist, with valid line settings.
        QTest::newRow("missing serial port") << false << "/nonexistent/ttyQ3L"
                                             << "19200,e,8,1"
                                             << "";
        // The empty port is replaced by the simulator's terminal below, so only the parity letter
        // q makes the open fail.
        QTest::newRow("bad line settings") << false << ""
                                           << "19200,q,8,1"
                                           << "";
        QTest::newRow("bad address") << true << "8887"
                                     << ""
                                     << "192.168.3";
        QTest::newRow("bad port") << true << "port"
                                  << ""
                                  << "127.0.0.1";
        // Port 1 parses, so the failure comes from the connection itself with nothing listening.
        QTest::newRow("nothing listening") << true << "1"
                                           << ""
                                           << "127.0.0.1";
    }
    void openFailures()
    {
        QFETCH(bool, tcp);
        QFETCH(QString, port);
        QFETCH(QString, line);
        QFETCH(QString, ip);
        SimProcess sim;
        // The simulator only supplies valid values for the fields each row leaves alone.
        QVERIFY(sim.start());
        LinkSettings s = settingsFor(sim, tcp);
        if (tcp) {
            s.netIp = ip;
            s.netPort = port;
        } else {
            s.comPortName = port.isEmpty() ? sim.ptyPath() : port;
            s.comBaudRate = line;
        }
        Link link;
        QVERIFY(!QCoro::waitFor(link.open(s)));
        QVERIFY(!link.openError().isEmpty());
        QVERIFY(!link.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestTransactionE2E)
#include "test_transaction_e2e.moc"

// Faults found by probing the link and the window: a connect that never ends, a refusal that
// waits for the time-out, late replies, console text that sends other bytes than typed,
// frames too long for the buffer, pauses that end early.
#include <QtTest>

#include <QTcpServer>

#include <QCoroTask>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "commandhost.h"
#include "frame.h"
#include "transaction.h"
#include "transport.h"
#include "windowfixture.h"

using namespace q3l;

namespace {

// A loopback listener that never completes a handshake: its accept queue (backlog 0) holds
// one connection that nobody accepts, so every later connect waits.
class StuckListener
{
public:
    StuckListener()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(m_listener, 0) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_filler < 0 || ::connect(m_filler, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            m_port = 0;
    }
    ~StuckListener()
    {
        for (int fd : { m_filler, m_listener }) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    quint16 m_port = 0;
};

// A loopback port with nothing listening on it (just released by the system).
quint16 closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

LinkSettings tcpTo(quint16 port)
{
    LinkSettings s;
    s.useTcp = true;
    s.netIp = QStringLiteral("127.0.0.1");
    s.netPort = QString::number(port);
    return s;
}

LinkSettings simLink(const SimProcess &sim, bool tcp)
{
    LinkSettings s = tcpTo(sim.tcpPort());
    s.useTcp = tcp;
    s.comPortName = sim.ptyPath();
    s.comBaudRate = QStringLiteral("115200,n,8,1");
    return s;
}

// One command as the window runs it: open, pause, one transaction, close.
bool oneCommand(const SimProcess &sim, bool tcp, std::uint16_t command)
{
    Link link;
    if (!QCoro::waitFor(link.open(simLink(sim, tcp))))
        return false;
    QCoro::waitFor(pauseMs(100));
    Transaction t(&link);
    const bool ok = QCoro::waitFor(t.TransactCommand(command, QByteArray()));
    link.close();
    return ok;
}

} // namespace

class TestHardening : public QObject
{
    Q_OBJECT
private slots:
    void closingDuringConnectEndsTheWait()
    {
        StuckListener stuck;
        QVERIFY(stuck.port() != 0);

        // The listener really holds a connect: without close it ends on the time-out alone.
        {
            Link link;
            link.setConnectTimeoutMs(300);
            QVERIFY(!QCoro::waitFor(link.open(tcpTo(stuck.port()))));
            QCOMPARE(link.openFailure().kind, OpenFailure::NoAnswer);
        }
        // close() ends a connect in progress at once.
        {
            Link link;
            link.setConnectTimeoutMs(60000);
            bool done = false;
            bool opened = true;
            auto connecting = [&]() -> QCoro::Task<> {
                opened = co_await link.open(tcpTo(stuck.port()));
                done = true;
            };
            connecting();
            QTest::qWait(200);
            link.close();
            QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
            QVERIFY(!opened);
            QCOMPARE(link.openFailure().kind, OpenFailure::Closed);
            QVERIFY(!link.isOpen());
        }
        // The window: "Connect device", then closing it while the connect waits.
        WindowFixture f;
        f.open();
        f.setText("edIP", QStringLiteral("127.0.0.1"));
        f.setText("edPort", QString::number(stuck.port()));
        f.get<QTabWidget>("pcPort")->setCurrentWidget(f.get("tsNet"));
        f.get<QAbstractButton>("btnConnect")->click();
        QVERIFY(f.window->isBusy());
        QTest::qWait(200);
        f.window->close();
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->isVisible(), 10000);
        QVERIFY(!f.window->isBusy());
        QVERIFY(f.window->isEnabled());
        QVERIFY(!f.window->linkOpen());
    }

    void refusedConnectEndsOnTheError()
    {
        const quint16 port = closedPort();
        QVERIFY(port != 0);
        Link link;
        // Far longer than any refusal takes: the wait must end on the socket's error.
        link.setConnectTimeoutMs(60000);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!QCoro::waitFor(link.open(tcpTo(port))));
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(link.openFailure().kind, OpenFailure::Refused);
        QVERIFY(link.openError().contains(QStringLiteral("127.0.0.1:%1").arg(port)));
    }

    void lateRepliesAreNotAccepted_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("tcp") << true;
        QTest::newRow("pty") << false;
    }
    void lateRepliesAreNotAccepted()
    {
        QFETCH(bool, tcp);
        SimProcess sim;
        QVERIFY2(sim.start({ "--fault", "delay=510,cmd=0x0204", "--fault", "delay=490,cmd=0x0110" }), qPrintable(sim.error()));
        // 10 ms after the deadline: never, however the last read happens to return.
        int accepted = 0;
        for (int i = 0; i < 8; ++i) {
            accepted += oneCommand(sim, tcp, 0x0204) ? 1 : 0;
            QTest::qWait(100); // the late reply lands on a closed link
        }
        QCOMPARE(accepted, 0);
        // 10 ms before it: taken (a shared machine may wake the tool late once in a while).
        int early = 0;
        for (int i = 0; i < 3 && early == 0; ++i)
            early += oneCommand(sim, tcp, 0x0110) ? 1 : 0;
        QVERIFY(early > 0);
    }

    void frameLongerThanTheBufferIsNotSent()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        for (const Addressing &a : { Addressing {}, Addressing { AddressMode::BySerial, 1, 0x23550001, true } }) {
            Link link;
            QVERIFY(QCoro::waitFor(link.open(simLink(sim, true))));
            Transaction t(&link);
            t.addressing = a;
            const int longest = maxPayloadLength(a);
            QCOMPARE(buildRequest(a, 0x7777, QByteArray(longest, '\x11')).size(), 1500);
            QVERIFY(!QCoro::waitFor(t.TransactCommand(0x7777, QByteArray(longest + 1, '\x11'))));
            QVERIFY(t.TxHexText.isEmpty());
            QVERIFY(!QCoro::waitFor(t.SendHexCommand(QStringLiteral("7777"), QString(2 * (longest + 1), QLatin1Char('1')))));
            QVERIFY(t.TxHexText.isEmpty());
            // The longest frame goes through; the reader keeps and echoes what it can.
            QVERIFY(QCoro::waitFor(t.TransactCommand(0x7777, QByteArray(longest, '\x11'))));
            QCOMPARE(t.TxHexText.size(), 1500 * 3);
            link.close();
        }
    }

    void consoleSendsExactlyTheTypedBytes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("sent"); // request frame, or empty: refused, nothing sent
        QTest::newRow("leading blank") << "7777"
                                       << " 0102"
                                       << "05 00 06 80 00 77 77 01 02 ";
        QTest::newRow("group after a pair") << "7777"
                                            << "01 0203"
                                            << "05 00 07 80 00 77 77 01 02 03 ";
        QTest::newRow("tab") << "7777"
                             << "01\t02"
                             << "05 00 06 80 00 77 77 01 02 ";
        QTest::newRow("pairs then a group") << "7777"
                                            << "0102 03 "
                                            << "05 00 07 80 00 77 77 01 02 03 ";
        QTest::newRow("non-hex behind a blank") << "7777"
                                                << " 010G"
                                                << "";
        QTest::newRow("odd digit count") << "7777"
                                         << "123"
                                         << "";
        QTest::newRow("odd command") << "204"
                                     << ""
                                     << "";
    }
    void consoleSendsExactlyTheTypedBytes()
    {
        QFETCH(QString, command);
        QFETCH(QString, data);
        QFETCH(QString, sent);
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.setText("edCommandSend", command);
        f.setText("edCommandSendData", data);
        QVERIFY(f.click("btnSendCommand"));
        QCOMPARE(f.text("edCmdTX"), sent);
        if (sent.isEmpty()) {
            // The status names the field and what it holds.
            const QString status = f.window->statusText();
            const QString refused = parseHexCommand(command) ? data : command;
            QVERIFY2(status.contains(QStringLiteral("\"%1\"").arg(refused)), qPrintable(status));
            QVERIFY2(status.contains(QLatin1String("Nothing was sent")), qPrintable(status));
        } else {
            QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        }
    }

    void consoleRefusesAPayloadTooLongForOneFrame()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, true);
        f.check("rbCmdSN", true);
        f.check("chkCmdCRC", true);
        const int longest = maxPayloadLength(Addressing { AddressMode::BySerial, 1, 0, true });
        f.setText("edCommandSend", "7777");
        f.setText("edCommandSendData", QString(2 * (longest + 1), QLatin1Char('A')));
        QVERIFY(f.click("btnSendCommand"));
        QVERIFY(f.text("edCmdTX").isEmpty());
        const QString status = f.window->statusText();
        QVERIFY2(status.contains(QString::number(longest + 1)) && status.contains(QString::number(longest)), qPrintable(status));
        f.setText("edCommandSendData", QString(2 * longest, QLatin1Char('A')));
        QVERIFY(f.click("btnSendCommand"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(f.text("edCmdTX").size(), 1500 * 3);
    }

    void pausesNeverEndEarly()
    {
        // A minimum the reader relies on. Several runs: a coarse timer ends early only now and then.
        for (const auto &[ms, runs] : { std::pair { 200, 10 }, std::pair { 2, 50 } }) {
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer clock;
                clock.start();
                QCoro::waitFor(pauseMs(ms));
                const qint64 ns = clock.nsecsElapsed();
                QVERIFY2(ns >= qint64(ms) * 1000000, qPrintable(QStringLiteral("%1 ms pause took %2 us").arg(ms).arg(ns / 1000)));
                QVERIFY2(ns < (qint64(ms) + 5000) * 1000000, qPrintable(QStringLiteral("%1 ms pause took %2 us").arg(ms).arg(ns / 1000)));
            }
        }
    }
};

QTEST_MAIN(TestHardening)
#include "test_hardening.moc"

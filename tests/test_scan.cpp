// Bus and speed scan: probe time-outs, the simulator's readers at given speeds, a bus found
// whole over a pseudo-terminal and over TCP, a garbled reader, cancel, and the double click
// that connects.
#include <QtTest>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>

#include <QCoroTask>

#include <set>
#include <tuple>

#include "busscan.h"
#include "scandialog.h"
#include "sim_tools.h"
#include "windowfixture.h"

using namespace q3l;

namespace {

// Fills both the TCP endpoint and the pseudo-terminal path of the simulator; useTcp decides which
// one the scanner opens.
ScanPlan planFor(const SimProcess &sim, bool tcp, QList<int> speeds, int firstId, int lastId)
{
    ScanPlan plan;
    plan.link.useTcp = tcp;
    plan.link.netIp = QStringLiteral("127.0.0.1");
    plan.link.netPort = QString::number(sim.tcpPort());
    plan.link.comPortName = sim.ptyPath();
    plan.speeds = std::move(speeds);
    plan.firstId = firstId;
    plan.lastId = lastId;
    // A pseudo-terminal takes no parity.
    plan.parity = ScanParity::None;
    return plan;
}

} // namespace

// The tests drive BusScanner directly against the simulator and wait on its coroutine, except the
// last one, which goes through the scan dialog of a real window.
class TestScan : public QObject
{
    Q_OBJECT
private slots:
    void probeTimeFollowsTheLineSpeed()
    {
        // Starting from a huge value, the first speed always passes the non-increasing check.
        int previous = 1 << 30;
        for (int baud : kReaderSpeeds) {
            const int timeout = probeTimeoutMs(baud);
            // Long enough for an addressed request and the longest identity reply on the wire,
            // never below 30 ms, and shorter as the line gets faster.
            QVERIFY2(timeout >= wireMs(baud, 19 + 27) + 10, qPrintable(QString::number(baud)));
            QVERIFY(timeout >= kMinProbeMs);
            QVERIFY(timeout <= previous);
            previous = timeout;
        }
        // At the fastest speed the timeout is clamped to the minimum.
        QCOMPARE(probeTimeoutMs(921600), kMinProbeMs);
        // The default scan: nine speeds, IDs 1-32.
        ScanPlan plan;
        plan.speeds = QList<int>(std::begin(kReaderSpeeds), std::end(kReaderSpeeds));
        // Thirty-three probes per speed, one for each ID from 1 to 32 plus the unaddressed probe,
        // across nine speeds.
        QCOMPARE(plan.probeCount(), 9 * 33);
        QVERIFY2(worstCaseMs(plan) < 20000, qPrintable(QString::number(worstCaseMs(plan))));
    }

    void simulatorSpeedOption_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<int>>("speeds");
        QTest::newRow("three readers") << "19200,19200,9600" << true << QList<int> { 19200, 19200, 9600 };
        // "any" parses to 0, and a space after the comma is accepted.
        QTest::newRow("any speed") << "any, 4800" << true << QList<int> { 0, 4800 };
        QTest::newRow("not a reader speed") << "19201" << false << QList<int>();
        QTest::newRow("empty item") << "9600,,9600" << false << QList<int>();
    }
    void simulatorSpeedOption()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QList<int>, speeds);
        QString error;
        const auto parsed = sim::parseLineSpeeds(text, &error);
        QCOMPARE(parsed.has_value(), ok);
        if (ok)
            QCOMPARE(QList<int>(parsed->begin(), parsed->end()), speeds);
        else
            QVERIFY(!error.isEmpty());
    }

    void busIsFoundWhole_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QStringList>("simOptions");
        QTest::addColumn<QStringList>("expected"); // "lineSettings/id/serial"
        QTest::newRow("pty, two speeds") << false << QStringList { "--readers", "3", "--speeds", "19200,19200,9600" }
                                         << QStringList { "19200,n,8,1/1/23550001", "19200,n,8,1/2/23550002", "9600,n,8,1/3/23550003" };
        // Over TCP the line-settings part is empty, so these entries start with a slash.
        QTest::newRow("tcp, IDs only") << true << QStringList { "--readers", "3" }
                                       << QStringList { "/1/23550001", "/2/23550002", "/3/23550003" };
    }
    void busIsFoundWhole()
    {
        QFETCH(bool, tcp);
        QFETCH(QStringList, simOptions);
        QFETCH(QStringList, expected);
        SimProcess sim;
        QVERIFY2(sim.start(simOptions), qPrintable(sim.error()));
        BusScanner scanner;
        // Only code 0x8133 has a name, and every hit below must carry it.
        scanner.modelName = [](quint16 code) { return code == 0x8133 ? QStringLiteral("VN44-A5") : QString(); };
        QList<ScanHit> told;
        connect(&scanner, &BusScanner::found, this, [&](const ScanHit &hit) { told.append(hit); });
        // Three speeds and IDs 1 to 6; the readers sit at 19200 and 9600 only, so 38400 must find
        // nothing.
        const ScanPlan plan = planFor(sim, tcp, { 9600, 19200, 38400 }, 1, 6);
        // waitFor runs the event loop until the scan coroutine has finished.
        const ScanResult result = QCoro::waitFor(scanner.run(plan));

        QVERIFY2(result.openError.isEmpty(), qPrintable(result.openError));
        QVERIFY(!result.cancelled);
        // The scan does not stop early after finding readers: every planned probe is counted.
        QCOMPARE(result.probes, plan.probeCount());
        QStringList found;
        for (const ScanHit &hit : told) {
            QVERIFY(!hit.garbled);
            QCOMPARE(hit.modelName, QStringLiteral("VN44-A5"));
            QCOMPARE(hit.name, QStringLiteral("READER"));
            QCOMPARE(hit.version, quint16(0x0102));
            found << QStringLiteral("%1/%2/%3").arg(hit.lineSettings).arg(*hit.id).arg(hit.serial, 8, 16, QLatin1Char('0'));
        }
        // Both lists are sorted because the order of the found signals is not checked.
        found.sort();
        QStringList want = expected;
        want.sort();
        QCOMPARE(found, want);
        // Each found signal matches one hit in the result.
        QCOMPARE(result.hits.size(), told.size());
    }

    void garbledReaderIsReported()
    {
        SimProcess sim;
        // The bad-CRC fault on command 0001 spoils the reader's reply, yet it is reported as a
        // garbled hit with its ID and line settings.
        QVERIFY2(sim.start({ "--id", "2", "--fault", "badcrc,cmd=0001" }), qPrintable(sim.error()));
        BusScanner scanner;
        const ScanResult result = QCoro::waitFor(scanner.run(planFor(sim, false, { 115200 }, 1, 3)));
        QCOMPARE(result.hits.size(), 1);
        const ScanHit &hit = result.hits.first();
        QVERIFY(hit.garbled);
        QCOMPARE(hit.id, std::optional<quint16>(2));
        QCOMPARE(hit.lineSettings, QStringLiteral("115200,n,8,1"));
    }

    void garbleAnsweringOnlyTheUnaddressedProbeIsKept()
    {
        // A reader whose ID lies outside the range is still seen by the unaddressed probe.
        SimProcess sim;
        QVERIFY2(sim.start({ "--id", "40", "--fault", "badcrc,cmd=0001" }), qPrintable(sim.error()));
        BusScanner scanner;
        const ScanResult result = QCoro::waitFor(scanner.run(planFor(sim, false, { 115200 }, 1, 3)));
        QCOMPARE(result.hits.size(), 1);
        QVERIFY(result.hits.first().garbled);
        QVERIFY(!result.hits.first().id.has_value());
    }

    void cancelStopsAfterTheRequestInFlight()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        BusScanner scanner;
        // The cancel fires 5 ms after the fifth probe is done, while the sixth is waiting for its
        // answer.
        connect(&scanner, &BusScanner::progress, this, [&](int done) {
            // Pressed while the sixth probe waits for its answer.
            if (done == 5)
                QTimer::singleShot(5, &scanner, &BusScanner::cancel);
        });
        const ScanResult result = QCoro::waitFor(scanner.run(planFor(sim, false, { 9600, 19200, 38400 }, 1, 32)));
        QVERIFY(result.cancelled);
        // The probe in flight finishes and is counted, and no seventh probe starts.
        QCOMPARE(result.probes, 6);
        QVERIFY(!scanner.isRunning());
    }

    void doubleClickConnects()
    {
        SimProcess sim;
        QVERIFY2(sim.start({ "--readers", "3", "--speeds", "19200,19200,9600" }), qPrintable(sim.error()));
        WindowFixture f;
        f.open();
        f.useSim(sim, false);
        f.window->btnScanClick();
        ScanDialog *dialog = f.window->scanDialog();
        QVERIFY(dialog && dialog->isVisible());
        for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
            // chkScanCrc is not a speed box, so it is left alone; only the 9600 and 19200 boxes
            // end up checked.
            if (box->objectName().startsWith("chkScan") && box->objectName() != "chkScanCrc")
                box->setChecked(box->objectName() == "chkScan9600" || box->objectName() == "chkScan19200");
        }
        dialog->findChild<QLineEdit *>("edScanLastId")->setText("4");
        dialog->findChild<QComboBox *>("cmbScanParity")->setCurrentIndex(int(ScanParity::None));
        // The worst-case estimate is shown in seconds.
        QVERIFY(dialog->findChild<QLabel *>("lblScanWorstCase")->text().contains(" s "));
        dialog->findChild<QAbstractButton *>("btnScanStart")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isScanning(), 30000);
        QCOMPARE(dialog->hits().size(), 3);
        QVERIFY2(dialog->statusText().startsWith("3 readers found"), qPrintable(dialog->statusText()));

        // The scan's traffic is in the monitor too.
        const QList<TrafficEntry> traffic = f.window->traffic().entries();
        QVERIFY(std::any_of(traffic.begin(), traffic.end(), [&](const TrafficEntry &e) { return e.link.endsWith(" 9600,n,8,1"); }));

        int row = -1;
        // The order of the hits is not fixed, so the row of the reader with ID 3 is searched for.
        for (int i = 0; i < dialog->hits().size(); ++i) {
            if (dialog->hits()[i].id == std::optional<quint16>(3))
                row = i;
        }
        QVERIFY(row >= 0);
        auto *table = dialog->findChild<QTableWidget *>("twScanHits");
        const QPoint at = table->visualItemRect(table->item(row, 0)).center();
        // A double click as it arrives: a click, then the second press as a double click.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 5000);
        // The double click closes the dialog and connects the window to that reader at its speed,
        // addressed by ID 3.
        QTRY_COMPARE_WITH_TIMEOUT(f.window->statusText(), QStringLiteral("Command ok."), 15000);
        QCOMPARE(f.get<QComboBox>("cmbBaudrate")->currentText(), QStringLiteral("9600,n,8,1"));
        QVERIFY(f.get<QAbstractButton>("rbCmdID")->isChecked());
        QCOMPARE(f.text("edCmdID"), QStringLiteral("0003"));
        QVERIFY2(f.get<QLabel>("pnVER")->text().contains("ID:3"), qPrintable(f.get<QLabel>("pnVER")->text()));
    }
};

// The generated main runs the tests inside a widget application, which the dialog test needs.
QTEST_MAIN(TestScan)
#include "test_scan.moc"

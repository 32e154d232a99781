// The command line of both programs: help and version without a display, link settings for
// one run, and the demonstration's private settings folder.
#include <QtTest>

#include <QCommandLineParser>

#include <QCoroTask>

#include "commandline.h"
#include "transaction.h"
#include "transport.h"
#include "windowfixture.h"

using namespace q3l;

namespace {

// Runs a program with a clean environment: no display at all unless offscreen is asked for.
struct Run {
    // The exit code stays -1 when the program times out or crashes, and then both outputs stay
    // empty.
    int exitCode = -1;
    QString out;
    QString err;
};
Run run(const QString &program, const QStringList &arguments, const QMap<QString, QString> &extra = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing every display variable makes a program that needs a screen fail. The extra values
    // are added after the removal, so they can put QT_QPA_PLATFORM back.
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QString::fromLatin1(name));
    for (auto it = extra.begin(); it != extra.end(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run result;
    // Waits up to 120000 ms, that is two minutes. A program still running after that is killed and
    // reaped before the empty result returns.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A crash counts as -1, so it can never pass as exit code 0.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

} // namespace

Q_DECLARE_METATYPE(QStringList)

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void helpAndVersionNeedNoDisplay()
    {
        // Both programs must print their name and the build's version and exit with 0 under the
        // stripped environment of run.
        const QString version = QStringLiteral(Q3L_VERSION);
        Run tools = run(QStringLiteral(Q3L_TOOLS_PATH), { "--version" });
        QCOMPARE(tools.exitCode, 0);
        QCOMPARE(tools.out.trimmed(), QStringLiteral("q3l-tools ") + version);
        Run sim = run(QStringLiteral(Q3L_SIM_PATH), { "--version" });
        QCOMPARE(sim.exitCode, 0);
        QCOMPARE(sim.out.trimmed(), QStringLiteral("q3l-sim ") + version);

        Run help = run(QStringLiteral(Q3L_TOOLS_PATH), { "--help" });
        QCOMPARE(help.exitCode, 0);
        // Each option must appear in the help text. The option name is passed as the failure
        // message.
        for (const char *option : { "--port", "--line", "--tcp", "--settings", "--demo", "--screenshot", "--version", "--help" })
            QVERIFY2(help.out.contains(QLatin1String(option)), option);

        // Only this run gets the offscreen platform. The test expects exit code 2 and the rejected
        // address on standard error.
        Run wrong = run(QStringLiteral(Q3L_TOOLS_PATH), { "--tcp", "reader.local:8887" }, { { "QT_QPA_PLATFORM", "offscreen" } });
        QCOMPARE(wrong.exitCode, 2);
        QVERIFY2(wrong.err.contains(QLatin1String("reader.local")), qPrintable(wrong.err));
    }

    void simStillTakesItsFirmwareVersionOption()
    {
        // "--version HEX" set the simulated firmware version before --version asked for the
        // program's: both keep working.
        for (const QString &option : { QStringLiteral("--version"), QStringLiteral("--fw-version") }) {
            SimProcess sim;
            QVERIFY2(sim.start({ option, "0A0B" }), qPrintable(sim.error()));
            LinkSettings s;
            s.useTcp = true;
            s.netIp = QStringLiteral("127.0.0.1");
            s.netPort = QString::number(sim.tcpPort());
            Link link;
            // QCoro::waitFor blocks until the coroutine finishes, so the link is open before the
            // transaction starts.
            QVERIFY(QCoro::waitFor(link.open(s)));
            Transaction t(&link);
            // The data matches the frame btnGetSN sends. Reply word 11 must then hold the firmware
            // version given on the command line.
            QVERIFY(QCoro::waitFor(t.TransactCommand(0x0001, QByteArray::fromHex("0001000000000000"))));
            QCOMPARE(t.replyWord(11), quint16(0x0A0B));
        }
    }

    // With error empty, the row must be accepted. With TCP, first and second are address and port;
    // otherwise they are port name and line string. The row "serial port" gives no --line, so the
    // line string is expected to be empty.
    void linkOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error"); // a piece of the message, or empty: accepted
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QString>("first"); // port name or address
        QTest::addColumn<QString>("second"); // line settings or TCP port
        QTest::newRow("serial port") << QStringList { "--port", "/dev/ttyUSB0" } << "" << false << "/dev/ttyUSB0"
                                     << "";
        QTest::newRow("serial port and line") << QStringList { "--port", "COM3", "--line", "115200,n,8,1" } << "" << false << "COM3"
                                              << "115200,n,8,1";
        QTest::newRow("tcp") << QStringList { "--tcp", "192.168.3.7:8887" } << "" << true << "192.168.3.7"
                             << "8887";
        // --demo gives a port only, and the address is 127.0.0.1.
        QTest::newRow("demo") << QStringList { "--demo", "40001" } << "" << true << "127.0.0.1"
                              << "40001";
        QTest::newRow("bad line") << QStringList { "--port", "COM3", "--line", "115200,x,8,1" } << "parity" << false << ""
                                  << "";
        QTest::newRow("line without port") << QStringList { "--line", "9600,n,8,1" } << "--line" << false << ""
                                           << "";
        QTest::newRow("tcp without port") << QStringList { "--tcp", "192.168.3.7" } << "address:port" << false << ""
                                          << "";
        QTest::newRow("tcp port out of range") << QStringList { "--tcp", "192.168.3.7:70000" } << "70000" << false << ""
                                               << "";
        QTest::newRow("port and tcp") << QStringList { "--port", "COM1", "--tcp", "10.0.0.1:1" } << "only one" << false << ""
                                      << "";
        QTest::newRow("stray argument") << QStringList { "COM1" } << "COM1" << false << ""
                                        << "";
    }
    void linkOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        QFETCH(bool, tcp);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QCommandLineParser parser;
        addCommandLineOptions(parser);
        // The list the parser receives starts with the program name, so the options are prepended
        // with one.
        QVERIFY(parser.parse(QStringList { "q3l-tools" } + arguments));
        QString why;
        const auto line = readCommandLine(parser, &why);
        if (!error.isEmpty()) {
            QVERIFY(!line);
            QVERIFY2(why.contains(error), qPrintable(why));
            return;
        }
        // On acceptance, why is printed only if the line is unexpectedly missing.
        QVERIFY2(line, qPrintable(why));
        QVERIFY(line->window.link);
        const LinkOverride &link = *line->window.link;
        QCOMPARE(link.useTcp, tcp);
        QCOMPARE(tcp ? link.netIp : link.comPortName, first);
        QCOMPARE(tcp ? link.netPort : link.comBaudRate, second);
    }

    void linkOptionsHoldForThisRunOnly()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        WindowFixture f;
        {
            // The settings file is written and closed inside the block, before the window reads
            // it. TYPE=0 goes with the stored serial settings.
            QFile stored(f.settingsPath());
            QVERIFY(stored.open(QIODevice::WriteOnly));
            stored.write("[General]\nTYPE=0\nComPortName=COM7\nNetIP=10.9.8.7\nNetPort=1234\n");
        }
        WindowOptions options;
        options.settingsPath = f.settingsPath();
        options.muted = true;
        // The fields are, in order, useTcp, the two serial fields, address and port. Only the TCP
        // fields are filled, and they point at the simulator.
        options.link = LinkOverride { true, QString(), QString(), QStringLiteral("127.0.0.1"), QString::number(sim.tcpPort()) };
        f.window = std::make_unique<TfrmModule>(options);
        f.window->show();
        QCOMPARE(f.get<QTabWidget>("pcPort")->currentWidget(), f.get("tsNet"));
        QCOMPARE(f.text("edIP"), QStringLiteral("127.0.0.1"));
        // The serial port from the settings stays in the list; the override replaces only the TCP
        // values.
        QCOMPARE(f.get<QComboBox>("cmbPort")->currentText(), QStringLiteral("COM7"));
        // A command uses them without storing them...
        QVERIFY(f.click("btnSendCommand"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
        QCOMPARE(QSettings(f.settingsPath(), QSettings::IniFormat).value("NetIP").toString(), QStringLiteral("10.9.8.7"));
        // ...a connect that identified a reader stores them, as always.
        QVERIFY(f.click("btnConnect"));
        QSettings stored(f.settingsPath(), QSettings::IniFormat);
        QCOMPARE(stored.value("NetIP").toString(), QStringLiteral("127.0.0.1"));
        // TYPE becomes 1 together with the TCP address.
        QCOMPARE(stored.value("TYPE").toInt(), 1);
    }

    void demoSettingsNeverFollowAPlantedLink()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString victim = temp.filePath(QStringLiteral("victim"));
        {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("precious\n");
        }
        // What another user could plant where the demonstration used to keep its settings.
        QVERIFY(QFile::link(victim, temp.filePath(QStringLiteral("q3l-tools-demo.ini"))));
        const QString shot = temp.filePath(QStringLiteral("shot.png"));
        const Run demo = run(QStringLiteral(Q3L_TOOLS_PATH), { "--demo", QString::number(sim.tcpPort()), "--mute", "--screenshot", shot },
            { { "QT_QPA_PLATFORM", "offscreen" }, { "TMPDIR", temp.path() } });
        QCOMPARE(demo.exitCode, 0);
        // The demonstration must still run a command to the simulator, and only then is the
        // untouched victim file checked.
        QVERIFY2(demo.out.contains(QLatin1String("status: Command ok.")), qPrintable(demo.out + demo.err));
        QFile file(victim);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("precious\n"));
        // The private folder went with the run.
        const QStringList left = QDir(temp.path()).entryList({ QStringLiteral("q3l-tools-demo-*") }, QDir::AllEntries | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(TestCommandLine)
#include "test_commandline.moc"

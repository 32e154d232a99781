// Why a link did not open, as the window tells it: the common first failures with a serial
// adapter (no rights, port in use, adapter gone) and TCP, each naming the fix, in the window's
// language.
#include <QtTest>

#include <QSerialPort>
#include <QTcpServer>

#include <unistd.h>

#include "linktexts.h"
#include "texttable.h"
#include "windowfixture.h"

using namespace q3l;

namespace {

// Looks the text up by id in the shared TextTable for one language, so the expected status lines
// come from the same table the window reads and do not hold literal copies of the messages.
QString linkText(int id, int language)
{
    return TextTable::instance().text(id, language);
}

// Typing the path into the port box lets a name that is not in the list stand as the choice;
// switching the tabs to the serial page makes the next command open that port and not the TCP
// address.
void useSerialPort(const WindowFixture &f, const QString &port)
{
    f.get<QComboBox>("cmbPort")->setCurrentText(port);
    f.get<QTabWidget>("pcPort")->setCurrentWidget(f.get("tsCom"));
}

} // namespace

// Each slot that drives the window checks the whole status line: the text with id 580, then " - ",
// then the reason's text with its values filled in.
class TestLinkMessages : public QObject
{
    Q_OBJECT
private slots:
    void everyReasonHasItsTextInEachLanguage()
    {
        const QStringList args { QStringLiteral("<A>"), QStringLiteral("<B>"), QStringLiteral("<C>") };
        // Walks the kinds as integers from LineSettingsForm to Closed, so every kind meant to be
        // checked must lie in that range.
        for (int kind = OpenFailure::LineSettingsForm; kind <= OpenFailure::Closed; ++kind) {
            // The same three marked values go to every kind, used or not; the English text from
            // openFailureText then decides which of them each kind is expected to show.
            const OpenFailure failure { static_cast<OpenFailure::Kind>(kind), args };
            const QString english = openFailureText(failure);
            for (int language : { English, SimplifiedChinese, TraditionalChinese }) {
                // linkFailureText gets its texts through the lookup it is given; the lambda fixes
                // the language, so one failure is rendered through each language's table in turn.
                const QString text = linkFailureText(failure, [language](int id) { return linkText(id, language); });
                // An empty text or one starting with '#' fails, and a '%' left behind means a
                // placeholder was never filled.
                QVERIFY2(!text.isEmpty() && !text.startsWith(QLatin1Char('#')), qPrintable(QStringLiteral("kind %1").arg(kind)));
                QVERIFY2(!text.contains(QLatin1Char('%')), qPrintable(text));
                // Every value the reason names reaches the message.
                for (const QString &arg : args)
                    QVERIFY2(text.contains(arg) == english.contains(arg), qPrintable(text));
            }
        }
        // A typed value that looks like a placeholder is shown as typed.
        const OpenFailure typed { OpenFailure::Address, { QStringLiteral("%2%1") } };
        // A value holding "%2%1" would be altered if it passed through a later arg() call; the
        // message must quote it exactly as typed.
        QVERIFY(linkFailureText(typed, [](int id) { return linkText(id, English); }).contains(QLatin1String("\"%2%1\"")));
    }

    void missingPortIsNamedAndStaysChosen()
    {
        WindowFixture f;
        f.open();
        const QString port = QStringLiteral("/nonexistent/ttyUSB9");
        useSerialPort(f, port);
        // The click makes the window open the link first, and the open fails on the path that does
        // not exist.
        QVERIFY(f.click("btnSendCommand"));
        QCOMPARE(f.window->statusText(), linkText(580, English) + QStringLiteral(" - ") + linkText(TextPortMissing, English).arg(port));
        // "R" refreshes the list; the port chosen before stays in the box.
        f.get<QAbstractButton>("btnComLoad")->click();
        // The typed path must still be the current text after the refresh, even though no such
        // port is listed.
        QCOMPARE(f.get<QComboBox>("cmbPort")->currentText(), port);
        // The same reason in the window's language.
        f.get<QAction>("mnuTraditional")->trigger();
        // The same failure, now in Traditional Chinese: both the text with id 580 and the reason
        // come from that language's table.
        QVERIFY(f.click("btnSendCommand"));
        QCOMPARE(f.window->statusText(),
            linkText(580, TraditionalChinese) + QStringLiteral(" - ") + linkText(TextPortMissing, TraditionalChinese).arg(port));
    }

    void portInUseIsNamed()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        // Another program holds the port (its lock and its exclusive mark).
        QSerialPort holder(sim.ptyPath());
        // While this second handle stays open, the window's own open of the same pty must fail
        // with the busy text naming the path.
        QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
        WindowFixture f;
        f.open();
        f.useSim(sim, false);
        QVERIFY(f.click("btnSendCommand"));
        QCOMPARE(
            f.window->statusText(), linkText(580, English) + QStringLiteral(" - ") + linkText(TextPortBusy, English).arg(sim.ptyPath()));
        QVERIFY(f.text("edCmdTX").isEmpty());
        // Released, the port works again.
        holder.close();
        // Same window and settings: once the holder closes, the next command goes through, so the
        // earlier failure left nothing behind.
        QVERIFY(f.click("btnSendCommand"));
        QCOMPARE(f.window->statusText(), QStringLiteral("Command ok."));
    }

    void missingRightsNameTheGroupAndTheFix()
    {
        // As root every device opens, so this branch runs this slot again as uid and gid 65534
        // through setpriv; the variable marks the child, and a child still running as root fails
        // at once.
        if (::geteuid() == 0) {
            if (qEnvironmentVariableIsSet("Q3L_TEST_AS_USER"))
                QFAIL("still root after dropping privileges");
            // Root opens any device: check it again as the unprivileged user "nobody".
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (setpriv.isEmpty())
                QSKIP("running as root without setpriv: the message for a port without rights cannot be checked here");
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("Q3L_TEST_AS_USER"), QStringLiteral("1"));
            // The child runs offscreen with /tmp for TMPDIR and HOME and without XDG_RUNTIME_DIR,
            // so it needs no display and none of the root user's directories.
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
            env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            // Naming the slot on the command line makes the child run only this test.
            child.start(setpriv,
                { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"), QStringLiteral("--"),
                    QCoreApplication::applicationFilePath(), QStringLiteral("missingRightsNameTheGroupAndTheFix") });
            QVERIFY(child.waitForFinished(120000));
            const QString output = QString::fromLocal8Bit(child.readAll());
            // Output beginning "setpriv:" is setpriv's own error, and the test is skipped; any
            // other outcome is the child's test result.
            if (output.startsWith(QLatin1String("setpriv:")))
                QSKIP(qPrintable(QStringLiteral("running as root and cannot become another user (%1)").arg(output.trimmed())));
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
            return;
        }
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        // The pty path is a link; taking every permission off its target makes the open fail for
        // lack of rights.
        const QString device = QFileInfo(sim.ptyPath()).symLinkTarget();
        QVERIFY(QFile::setPermissions(device, QFileDevice::Permissions()));
        // The expected message names the path and the device node's group; an empty group fails
        // here, before the window is used.
        const QString group = deviceGroup(device);
        QVERIFY(!group.isEmpty());
        WindowFixture f;
        f.open();
        f.useSim(sim, false);
        QVERIFY(f.click("btnSendCommand"));
        const QString status = f.window->statusText();
        QCOMPARE(
            status, linkText(580, English) + QStringLiteral(" - ") + linkText(TextPortNoPermission, English).arg(sim.ptyPath(), group));
        QVERIFY(status.contains(QLatin1String("log in again")));
        QVERIFY(f.text("edCmdTX").isEmpty());
    }

    // The port comes from a server that is closed at once, so nothing listens on it when the
    // window connects.
    void tcpReasonsNameTheAddress()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const quint16 port = server.serverPort();
        server.close();
        WindowFixture f;
        f.open();
        f.get<QTabWidget>("pcPort")->setCurrentWidget(f.get("tsNet"));
        f.setText("edIP", QStringLiteral("127.0.0.1"));
        f.setText("edPort", QString::number(port));
        QVERIFY(f.click("btnSendCommand"));
        const QString peer = QStringLiteral("127.0.0.1:%1").arg(port);
        QCOMPARE(f.window->statusText(), linkText(580, English) + QStringLiteral(" - ") + linkText(TextRefused, English).arg(peer));
        // An address with only three parts; the status must quote the field's text as typed.
        f.setText("edIP", QStringLiteral("192.168.3"));
        QVERIFY(f.click("btnSendCommand"));
        QVERIFY2(f.window->statusText().contains(QLatin1String("\"192.168.3\"")), qPrintable(f.window->statusText()));
    }
};

QTEST_MAIN(TestLinkMessages)
#include "test_linkmessages.moc"

// Firmware and font upload through the window's own handlers against q3l-sim: without line
// emulation, with the simulator timing its replies as a serial line at 115200 and 921600, and
// on the pseudo-terminal with the high speed of 921600 switched from 115200. Not a test: it
// prints a table of medians.
//
//   bench_upload [--runs N] [--only NAME]   (default 3 runs; NAME: a case's first word)
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "firmwareimage.h"
#include "firmwarepage.h"
#include "mainwindow.h"

using namespace q3l;

namespace {

// A case fixes the link page (tcp), the --line-rate given to the simulator (lineRate), and the
// index selected in cmbHiSpeed and cmbHiSpeedFont (hiSpeedIndex).
struct Case {
    const char *name;
    bool tcp;
    int lineRate; // 0: no emulation
    int hiSpeedIndex; // -1: none
};

// --only matches by prefix: "pty" selects the last three cases, "tcp" the two emulated TCP cases,
// and "plain" the two with no emulation.
const Case kCases[] = {
    { "plain tcp, no emulation", true, 0, -1 },
    { "tcp at 115200", true, 115200, -1 },
    { "tcp at 921600", true, 921600, -1 },
    { "plain pty, no emulation", false, 0, -1 },
    { "pty at 115200", false, 115200, -1 },
    { "pty at 921600", false, 921600, -1 },
    { "pty 115200, Hi Speed 921600", false, 115200, 3 },
};

// q3l-sim for one run; at its end it tells how late its replies left.
class Sim
{
public:
    bool start(const QStringList &extra, const QString &ptyLink)
    {
        QStringList args { "--tcp", "127.0.0.1:0", "--pty", ptyLink };
        args += extra;
        m_process.setProgram(QStringLiteral(Q3L_SIM_PATH));
        m_process.setArguments(args);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 15000) {
            // A line already buffered is used at once; otherwise the 200 ms wait keeps the loop
            // checking the 15 s limit.
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(200))
                continue;
            const QString line = QString::fromLocal8Bit(m_process.readLine()).trimmed();
            if (line.startsWith(QLatin1String("tcp ")))
                port = static_cast<quint16>(line.section(QLatin1Char(':'), -1).toUInt());
            // A "ready" line seen before any port line counts as failure.
            if (line == QLatin1String("ready"))
                return port != 0;
        }
        return false;
    }
    // Stops it; the average lateness of its replies in ms (-1 when it did not say).
    double stop()
    {
        m_process.terminate();
        m_process.waitForFinished(10000);
        const QString out = QString::fromLocal8Bit(m_process.readAllStandardOutput());
        for (const QString &line : out.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("late ")))
                return line.section(QLatin1Char(' '), 1, 1).toDouble();
        }
        return -1;
    }
    // Stays 0 until the simulator prints its "tcp " line.
    quint16 port = 0;

private:
    QProcess m_process;
};

// Precondition: the click must create a child QFileDialog with the given object name and a child
// line edit named fileNameEdit, since neither lookup is checked. Selections in the item views are
// cleared before the path is typed, and accept is invoked by name. The result tells whether the
// dialog both showed and closed within 5 s each.
bool choose(TfrmModule &window, const char *button, const char *dialog, const QString &path)
{
    window.findChild<QPushButton *>(QLatin1String(button))->click();
    auto *dlg = window.findChild<QFileDialog *>(QLatin1String(dialog));
    if (!QTest::qWaitFor([dlg] { return dlg->isVisible(); }, 5000))
        return false;
    for (auto *view : dlg->findChildren<QAbstractItemView *>())
        view->clearSelection();
    dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
    QMetaObject::invokeMethod(dlg, "accept");
    return QTest::qWaitFor([dlg] { return !dlg->isVisible(); }, 5000);
}

// Runs the event loop (QTest::qWait would sleep between its passes) until the window is idle.
void runAndWait(TfrmModule &window, const char *button)
{
    // The loop quits at the first 20 ms tick on which the window is not busy. The click must
    // therefore have made the window busy by then, or the wait ends early. There is no time limit.
    window.findChild<QPushButton *>(QLatin1String(button))->click();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!window.isBusy())
            loop.quit();
    });
    poll.start(20);
    loop.exec();
}

// Every field stays at its default, with ok false, when the simulator or the file choice fails.
struct Sample {
    double seconds = 0;
    double floor = 0;
    double late = 0;
    bool ok = false;
};

// One upload through the window against a fresh simulator.
Sample runOnce(const Case &c, bool font, const QString &imagePath, const QString &fontPath, QTemporaryDir &dir)
{
    Sample sample;
    Sim sim;
    QStringList extra;
    if (c.lineRate > 0)
        extra << "--line-rate" << QString::number(c.lineRate);
    // Each run places the pseudo-terminal link at the same path inside the temporary directory.
    const QString link = dir.filePath(QStringLiteral("pty"));
    if (!sim.start(extra, link))
        return sample;
    WindowOptions options;
    options.settingsPath = dir.filePath(QStringLiteral("settings.ini"));
    options.muted = true;
    // A settings file in the temporary directory keeps runs away from stored settings, and muted
    // silences the beeper.
    TfrmModule window(options);
    window.show();
    auto *pcPort = window.findChild<QTabWidget *>(QStringLiteral("pcPort"));
    if (c.tcp) {
        window.findChild<QLineEdit *>(QStringLiteral("edIP"))->setText(QStringLiteral("127.0.0.1"));
        window.findChild<QLineEdit *>(QStringLiteral("edPort"))->setText(QString::number(sim.port));
        pcPort->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("tsNet")));
    } else {
        window.findChild<QComboBox *>(QStringLiteral("cmbPort"))->setCurrentText(link);
        // Pty cases always open at 115200; the emulated rate belongs to the simulator alone, set
        // by --line-rate.
        window.findChild<QComboBox *>(QStringLiteral("cmbBaudrate"))->setCurrentText(QStringLiteral("115200,n,8,1"));
        pcPort->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("tsCom")));
    }
    runAndWait(window, "btnConnect");
    const bool hi = c.hiSpeedIndex >= 0;
    // Both checkboxes are set on every run, so the same case drives both the firmware and the font
    // upload.
    window.findChild<QCheckBox *>(QStringLiteral("chkHiSpeed"))->setChecked(hi);
    window.findChild<QCheckBox *>(QStringLiteral("chkHiSpeedFont"))->setChecked(hi);
    if (hi) {
        window.findChild<QComboBox *>(QStringLiteral("cmbHiSpeed"))->setCurrentIndex(c.hiSpeedIndex);
        window.findChild<QComboBox *>(QStringLiteral("cmbHiSpeedFont"))->setCurrentIndex(c.hiSpeedIndex);
    }
    // Font uploads use btnFontFile and dlgFont; firmware uploads use btnSelectFile and dlgLoad.
    if (font ? !choose(window, "btnFontFile", "dlgFont", fontPath) : !choose(window, "btnSelectFile", "dlgLoad", imagePath))
        return sample;

    QElapsedTimer clock;
    clock.start();
    // Only the upload is timed; connecting and choosing the file come before the clock starts.
    runAndWait(window, font ? "ntmFontDownload" : "btnFirmware");
    sample.seconds = clock.nsecsElapsed() / 1e9;
    // Success means the status text equals message 907 for a font or 586 for firmware, both looked
    // up in the window's current language.
    const QString expected = font ? window.Text(907) : window.Text(586);
    sample.ok = window.statusText() == expected;

    const UploadOutcome &outcome = window.findChild<FirmwarePage *>()->lastOutcome();
    // The wire at the rate in force (the start rate, then the high speed after a switch),
    // and every pause the run waited.
    const double startRate = c.lineRate;
    const double afterRate = hi ? 921600.0 : startRate;
    sample.floor = outcome.stats.pauseMs / 1000.0;
    // Each byte counts as 10 bits on the wire. For example, 100000 bytes at 115200 give 1000000 /
    // 115200 ≈ 8.68 s. Bytes sent after a switch count at 921600 for any hiSpeedIndex. With no
    // emulation the floor holds only the pauses.
    if (startRate > 0)
        sample.floor += outcome.stats.bytesBeforeSwitch * 10 / startRate + outcome.stats.bytesAfterSwitch * 10 / afterRate;
    // The simulator is stopped only after the outcome has been read; late is -1 when it printed no
    // "late " line.
    sample.late = sim.stop();
    return sample;
}

// With an even count this takes the upper middle value: {1, 2, 3, 4} gives index 2, which is 3.
// The vector is a copy, so the caller's order is kept.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    // Offscreen is used only when no platform is set, so setting QT_QPA_PLATFORM lets the window
    // be seen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 3;
    QString only;
    const QStringList args = QCoreApplication::arguments();
    // A flag given as the last argument, with no value after it, is ignored. --runs 0 or a
    // non-number gives toInt 0, which std::max raises to 1.
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--only"))
            only = args[i + 1];
    }

    QTemporaryDir dir;
    // A full image of a made-up model and a full font, both of counting bytes.
    QByteArray image = QByteArray("VN44-A5").leftJustified(16, ' ');
    // The pattern bytes follow the 16-byte padded header, so the file is 16 bytes longer than
    // kFirmwareMaxImageBytes.
    for (int i = 0; i < kFirmwareMaxImageBytes; ++i)
        image.append(static_cast<char>(i * 13 % 251));
    QByteArray font(kFontMaxBytes, '\0');
    for (int i = 0; i < font.size(); ++i)
        font[i] = static_cast<char>(i * 7 % 253);
    const QString imagePath = dir.filePath(QStringLiteral("image.lab"));
    const QString fontPath = dir.filePath(QStringLiteral("full.font"));
    for (const auto &[path, content] : { std::pair { imagePath, image }, std::pair { fontPath, font } }) {
        // Each QFile closes when it leaves scope in its pass, so both files are complete before
        // the first run.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }

    std::printf("%lld-byte image (503 pages), %lld-byte font (8192 pages); median of %d runs\n",
        static_cast<long long>(kFirmwareMaxImageBytes), static_cast<long long>(kFontMaxBytes), runs);
    std::printf(
        "%-30s %-8s %9s %9s %10s %10s %9s %s\n", "case", "upload", "time s", "floor s", "time/floor", "sim late ms", "font kB/s", "result");
    for (const Case &c : kCases) {
        if (!only.isEmpty() && !QString::fromLatin1(c.name).startsWith(only))
            continue;
        // Each case runs firmware first and then font, each with runs samples, and every sample
        // uses a fresh simulator and a fresh window.
        for (const bool fontRun : { false, true }) {
            std::vector<double> times, floors, lates;
            bool allOk = true;
            for (int r = 0; r < runs; ++r) {
                const Sample s = runOnce(c, fontRun, imagePath, fontPath, dir);
                times.push_back(s.seconds);
                floors.push_back(s.floor);
                lates.push_back(s.late);
                allOk = allOk && s.ok;
            }
            const double time = median(times);
            const double floor = median(floors);
            // The ratio is printed only at emulated rates; without emulation the floor holds only
            // pauses.
            const QString ratio = c.lineRate > 0 ? QString::number(time / floor, 'f', 3) : QStringLiteral("-");
            // Font rate in kB/s; for example, 500000 bytes in 10 s gives 50.0.
            const QString rate = fontRun ? QString::number(kFontMaxBytes / 1000.0 / time, 'f', 1) : QStringLiteral("-");
            std::printf("%-30s %-8s %9.2f %9.2f %10s %10.3f %9s %s\n", c.name, fontRun ? "font" : "firmware", time, floor,
                qPrintable(ratio), median(lates), qPrintable(rate), allOk ? "ok" : "FAILED");
            // Flushing shows each row as soon as its runs finish, even when stdout is a
            // block-buffered pipe.
            std::fflush(stdout);
        }
    }
    std::printf("targets: time/floor <= 1.15 at the emulated rates; font at 921600 >= 58.6 kB/s\n");
    return 0;
}

/*
 * Runs the simulator as a child process for a test, on a loopback TCP port it picks itself and on
 * a pseudo-terminal link inside a temporary directory. start() first stops any earlier run, then
 * reads the child's standard output line by line until it has reported its port and printed
 * "ready". On failure it stores a reason for error() and stops the child.
 */
#include "simprocess.h"

#include <QDeadlineTimer>

bool SimProcess::start(const QStringList &options)
{
    stop();
    m_ptyLink = m_dir.filePath(QStringLiteral("sim-pty"));
    // Port 0 lets the simulator choose a free port; it reports it as the number after the last
    // colon of a line starting "tcp ".
    QStringList args { QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--pty"), m_ptyLink };
    args += options;
    m_process.setProgram(QStringLiteral(Q3L_SIM_PATH));
    m_process.setArguments(args);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("q3l-sim did not start: %1").arg(m_process.errorString());
        return false;
    }
    QDeadlineTimer deadline(15000);
    QByteArray pending;
    bool ready = false;
    while (!ready && !deadline.hasExpired()) {
        // Waits in 200 ms slices so that a child which exits is noticed before the 15 s deadline.
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(200)) {
            if (m_process.state() != QProcess::Running)
                break;
            continue;
        }
        while (m_process.canReadLine()) {
            const QString line = QString::fromLocal8Bit(m_process.readLine()).trimmed();
            if (line.startsWith(QLatin1String("tcp ")))
                m_port = static_cast<quint16>(line.section(QLatin1Char(':'), -1).toUInt());
            else if (line == QLatin1String("ready"))
                ready = true;
        }
    }
    // A "ready" without a usable port still fails.
    if (!ready || m_port == 0) {
        m_error = QStringLiteral("q3l-sim did not get ready: %1").arg(QString::fromLocal8Bit(m_process.readAllStandardError()));
        stop();
        return false;
    }
    return true;
}

void SimProcess::stop()
{
    // Asks the child to end first, and kills it only if it has not finished within five seconds.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs q3l-sim for a test: on loopback TCP (any free port) and on a pseudo-terminal.
class SimProcess
{
public:
    SimProcess() = default;
    ~SimProcess() { stop(); }
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // Starts with these extra options; false (and error()) when it did not come up.
    bool start(const QStringList &options = {});
    void stop();

    quint16 tcpPort() const { return m_port; }
    QString ptyPath() const { return m_ptyLink; }
    QString error() const { return m_error; }

private:
    QProcess m_process;
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    QString m_ptyLink;
    QString m_error;
};

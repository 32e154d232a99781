#pragma once

// The ways a tool reaches the simulated bus: a loopback TCP listener and a pseudo-terminal
// that stands in for a serial port. Both serve plain non-blocking descriptors straight from
// the event loop: one read() per request and one write() per reply on the fault-free path.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include "channel.h"

class QSocketNotifier;

namespace q3l::sim {

// One non-blocking descriptor (a TCP connection or a pseudo-terminal master) tied to a
// Channel. Replies are written at once; what the descriptor does not take is kept and
// written when it can take more.
class FdLink : public QObject
{
    Q_OBJECT
public:
    enum class Kind : std::uint8_t { Socket, Terminal };

    // With ownsFd the descriptor is closed when the link is destroyed.
    FdLink(int fd, Kind kind, bool ownsFd, Simulator &simulator, const QString &name, QObject *parent = nullptr);
    ~FdLink() override;

    // Listening on or off (the descriptor stays open).
    void setReading(bool on);
    Channel *channel() const { return m_channel; }

    // Output not taken by anyone beyond this is dropped.
    static constexpr int kMaxOutgoing = 64 * 1024;

signals:
    // read() gave end of file or an error: the peer is gone (socket) or no slave is open
    // (terminal). errorCode is 0 for end of file.
    void inputEnded(int errorCode);

private:
    void readable();
    void writable();
    void write(const QByteArray &bytes);
    qsizetype writeSome(const char *data, qsizetype size);

    int m_fd;
    Kind m_kind;
    bool m_ownsFd;
    Simulator &m_simulator;
    Channel *m_channel;
    QSocketNotifier *m_readNotifier;
    QSocketNotifier *m_writeNotifier;
    QByteArray m_outgoing;
};

// Serves every connection it accepts, one after another or side by side; a client that
// goes away only ends its own connection.
class TcpFrontEnd : public QTcpServer
{
    Q_OBJECT
public:
    explicit TcpFrontEnd(Simulator &simulator, QObject *parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    Simulator &m_simulator;
    int m_connections = 0;
};

// A pseudo-terminal in raw mode whose slave side is reachable through a symlink. The
// simulator keeps a descriptor of the slave open itself, so that a tool opening and
// closing the slave for every command never leaves the master hung up.
//
// A serial-port client marks the terminal for exclusive use (TIOCEXCL) while it has it open
// and clears the mark when it closes. A client that dies leaves the mark behind, and then
// nobody but root could open the slave again; so once a second the simulator looks for
// such a mark with no other process holding the slave, and clears it.
// Bits per second of a termios speed constant (0 for one not listed).
int baudFromSpeed(unsigned int speed);

class PtyFrontEnd : public QObject
{
    Q_OBJECT
public:
    explicit PtyFrontEnd(Simulator &simulator, QObject *parent = nullptr);
    ~PtyFrontEnd() override;

    bool open(const QString &link, QString *error);
    // Removes the symlink (if it still points at this pseudo-terminal) and closes it.
    void close();

    QString link() const { return m_link; }
    QString slavePath() const { return m_slavePath; }
    // The speed the terminal is set to now (0 when unknown).
    int lineSpeed() const;

    // Pause before listening again after the master reported a hang-up or an error.
    static constexpr int kRearmMs = 100;
    // How often a leftover exclusive-use mark is looked for.
    static constexpr int kExclusiveCheckMs = 1000;

private:
    void masterHungUp(int errorCode);
    void releaseAbandonedExclusive();
    bool slaveOpenElsewhere() const;

    Simulator &m_simulator;
    QString m_link;
    QString m_slavePath;
    int m_master = -1;
    int m_slave = -1;
    FdLink *m_fdLink = nullptr;
    QTimer m_rearmTimer;
    QTimer m_exclusiveTimer;
};

} // namespace q3l::sim

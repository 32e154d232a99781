/*
 * Serves the simulated bus over raw non-blocking descriptors driven by Qt socket notifiers. An
 * FdLink hands every chunk it reads to its Channel and writes the channel's replies at once,
 * queueing whatever the descriptor will not take and draining it when the write notifier fires.
 * TcpFrontEnd gives each accepted connection its own owning FdLink and deletes it once input ends.
 * PtyFrontEnd builds a raw pseudo-terminal, keeps its own slave descriptor, publishes the slave
 * through a symlink and runs a non-owning FdLink on the master. Two timers re-enable reading after
 * a hang-up and clear a leftover exclusive-use mark.
 */
#include "frontends.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QSocketNotifier>

namespace q3l::sim {

// ---------------------------------------------------------------- descriptor link

FdLink::FdLink(int fd, Kind kind, bool ownsFd, Simulator &simulator, const QString &name, QObject *parent)
    : QObject(parent)
    , m_fd(fd)
    , m_kind(kind)
    , m_ownsFd(ownsFd)
    , m_simulator(simulator)
    , m_channel(new Channel(
          simulator, name, [this](const QByteArray &bytes) { write(bytes); }, this))
    , m_readNotifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
    , m_writeNotifier(new QSocketNotifier(fd, QSocketNotifier::Write, this))
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Starts off because a writable descriptor would fire the notifier constantly; write() turns
    // it on only while bytes are queued.
    m_writeNotifier->setEnabled(false);
    // Only a socket gets a dropper, which shuts down both directions to drop the connection. A
    // terminal gets none, so a reset fault there stays silent.
    if (kind == Kind::Socket)
        m_channel->setDropper([this] { ::shutdown(m_fd, SHUT_RDWR); });
    connect(m_readNotifier, &QSocketNotifier::activated, this, &FdLink::readable);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &FdLink::writable);
}

// With ownsFd false, as for the pseudo-terminal master, the descriptor stays open and its owner
// closes it after deleting this link.
FdLink::~FdLink()
{
    // The notifiers must go before the descriptor is closed.
    delete m_readNotifier;
    delete m_writeNotifier;
    if (m_ownsFd)
        ::close(m_fd);
}

void FdLink::setReading(bool on)
{
    m_readNotifier->setEnabled(on);
}

// Reads until a short read or EAGAIN, because a full 4096-byte buffer may mean more is waiting.
// For example, 5000 pending bytes come as 4096 and then 904, and each chunk goes to the channel in
// order.
void FdLink::readable()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            m_channel->receive(QByteArray(buffer, n));
            // A short read means the descriptor is drained for now, which saves a read that would
            // only give EAGAIN.
            if (n < static_cast<ssize_t>(sizeof buffer))
                return;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // Reading is turned off first so that a lasting end of file or error does not fire the
        // notifier over and over. The listener decides whether to delete the link or re-enable it.
        m_readNotifier->setEnabled(false);
        emit inputEnded(n < 0 ? errno : 0);
        return;
    }
}

// Returns the bytes taken, 0 when the descriptor is full now, and -1 with errno set on any other
// error. MSG_NOSIGNAL makes a vanished peer give EPIPE instead of a signal. A terminal needs
// write(), since send() works only on sockets.
qsizetype FdLink::writeSome(const char *data, qsizetype size)
{
    for (;;) {
        const ssize_t n = m_kind == Kind::Socket ? ::send(m_fd, data, static_cast<std::size_t>(size), MSG_NOSIGNAL)
                                                 : ::write(m_fd, data, static_cast<std::size_t>(size));
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        return -1;
    }
}

// While bytes are queued, new ones are appended rather than written, so they cannot overtake older
// output. Example: 100 bytes of which 60 are taken leave 40 queued and arm the notifier. A reply
// that would push the queue past kMaxOutgoing is dropped whole.
void FdLink::write(const QByteArray &bytes)
{
    if (m_outgoing.isEmpty()) {
        const qsizetype done = writeSome(bytes.constData(), bytes.size());
        if (done < 0) {
            if (m_simulator.verbose)
                logLine(QStringLiteral("%1 write: %2").arg(m_channel->name(), QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        if (done == bytes.size())
            return;
        m_outgoing = bytes.mid(done);
    } else if (m_outgoing.size() + bytes.size() > kMaxOutgoing) {
        if (m_simulator.verbose)
            logLine(QStringLiteral("%1: nobody reads, %2 reply bytes dropped").arg(m_channel->name()).arg(bytes.size()));
        return;
    } else {
        m_outgoing.append(bytes);
    }
    m_writeNotifier->setEnabled(true);
}

// Stops with the notifier still armed when nothing is taken. An error discards the whole queue,
// and the notifier is disarmed once the queue is empty.
void FdLink::writable()
{
    while (!m_outgoing.isEmpty()) {
        const qsizetype done = writeSome(m_outgoing.constData(), m_outgoing.size());
        if (done == 0)
            return;
        if (done < 0)
            m_outgoing.clear();
        else
            m_outgoing.remove(0, done);
    }
    m_writeNotifier->setEnabled(false);
}

// ---------------------------------------------------------------- TCP

TcpFrontEnd::TcpFrontEnd(Simulator &simulator, QObject *parent)
    : QTcpServer(parent)
    , m_simulator(simulator)
{ }

// The link owns the accepted descriptor and closes it on destruction. TCP_NODELAY stops Nagle's
// algorithm from holding back small replies, and the names count up from tcp#1.
void TcpFrontEnd::incomingConnection(qintptr descriptor)
{
    const int fd = static_cast<int>(descriptor);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    const QString name = QStringLiteral("tcp#%1").arg(++m_connections);
    auto *link = new FdLink(fd, FdLink::Kind::Socket, true, m_simulator, name, this);
    connect(link, &FdLink::inputEnded, this, [this, link, name](int errorCode) {
        if (m_simulator.verbose)
            logLine(errorCode ? QStringLiteral("%1 closed: %2").arg(name, QString::fromLocal8Bit(std::strerror(errorCode)))
                              : QStringLiteral("%1 closed").arg(name));
        // deleteLater because the signal comes from inside the link's own readable(), which must
        // not see its object destroyed under it.
        link->deleteLater();
    });
    if (m_simulator.verbose)
        logLine(QStringLiteral("%1 connected").arg(name));
}

// ---------------------------------------------------------------- pseudo-terminal

namespace {

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// cfmakeraw turns off echo, line editing and byte translation. CLOCAL ignores modem lines, CREAD
// enables the receiver, and VMIN 1 with VTIME 0 lets a read return as soon as one byte is there.
bool makeRaw(int fd)
{
    termios settings {};
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

} // namespace

PtyFrontEnd::PtyFrontEnd(Simulator &simulator, QObject *parent)
    : QObject(parent)
    , m_simulator(simulator)
{
    // After a hang-up the link has turned its reading off; this single-shot timer turns it back on
    // kRearmMs later.
    m_rearmTimer.setSingleShot(true);
    m_rearmTimer.setInterval(kRearmMs);
    connect(&m_rearmTimer, &QTimer::timeout, this, [this] {
        if (m_fdLink)
            m_fdLink->setReading(true);
    });
    m_exclusiveTimer.setInterval(kExclusiveCheckMs);
    connect(&m_exclusiveTimer, &QTimer::timeout, this, &PtyFrontEnd::releaseAbandonedExclusive);
}

PtyFrontEnd::~PtyFrontEnd()
{
    close();
}

int PtyFrontEnd::lineSpeed() const
{
    // The speed the tool gave the terminal (through its own descriptor of the slave).
    termios settings {};
    // Terminal settings belong to the device, so the speed a tool sets through its own descriptor
    // shows through ours. A tool setting B115200 gives 115200, and a speed not in the table gives
    // 0.
    if (m_slave < 0 || ::tcgetattr(m_slave, &settings) != 0)
        return 0;
    return baudFromSpeed(::cfgetospeed(&settings));
}

// Only the listed constants map to a number; B0 and anything else give 0.
int baudFromSpeed(speed_t speed)
{
    switch (speed) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    case B460800: return 460800;
    case B921600: return 921600;
    default: return 0;
    }
}

bool PtyFrontEnd::open(const QString &link, QString *error)
{
    // Every failure goes through close(), which undoes whatever part of the setup already
    // succeeded.
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        close();
        return false;
    };
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return fail(systemError("posix_openpt"));
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    if (::grantpt(m_master) != 0)
        return fail(systemError("grantpt"));
    if (::unlockpt(m_master) != 0)
        return fail(systemError("unlockpt"));
    char name[256] = {};
    if (::ptsname_r(m_master, name, sizeof name) != 0)
        return fail(systemError("ptsname"));
    m_slavePath = QString::fromLocal8Bit(name);

    // Held for the whole run: while one descriptor of the slave stays open, the master
    // never sees the hang-up that the tool's close would otherwise cause.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_slave < 0)
        return fail(systemError("open slave"));
    if (!makeRaw(m_slave))
        return fail(systemError("raw mode"));

    const QByteArray linkPath = QFile::encodeName(link);
    struct stat existing;
    // lstat looks at the link itself and not its target. A leftover symlink is replaced, while a
    // file or directory of that name is refused.
    if (::lstat(linkPath.constData(), &existing) == 0) {
        if (!S_ISLNK(existing.st_mode))
            return fail(QStringLiteral("%1 exists and is not a symlink").arg(link));
        if (::unlink(linkPath.constData()) != 0)
            return fail(systemError("remove old symlink"));
    }
    if (::symlink(name, linkPath.constData()) != 0)
        return fail(systemError("symlink"));
    // Set only once the symlink exists, so close() never unlinks a path this call did not create.
    m_link = link;

    // Not owning: close() deletes this link, and so its notifiers, before it closes the master.
    m_fdLink = new FdLink(m_master, FdLink::Kind::Terminal, false, m_simulator, QStringLiteral("pty"), this);
    m_fdLink->channel()->setLineSpeedProbe([this] { return lineSpeed(); });
    connect(m_fdLink, &FdLink::inputEnded, this, &PtyFrontEnd::masterHungUp);
    m_exclusiveTimer.start();
    return true;
}

// Each step checks its own state, so a second call or a call after a partial open does no further
// harm. The symlink goes only if it still points at our slave, so a link someone else replaced
// stays.
void PtyFrontEnd::close()
{
    delete m_fdLink;
    m_fdLink = nullptr;
    m_rearmTimer.stop();
    m_exclusiveTimer.stop();
    if (!m_link.isEmpty()) {
        const QByteArray linkPath = QFile::encodeName(m_link);
        char target[256] = {};
        // readlink adds no terminator, so the comparison uses the returned length.
        const ssize_t length = ::readlink(linkPath.constData(), target, sizeof target - 1);
        if (length > 0 && QString::fromLocal8Bit(target, length) == m_slavePath)
            ::unlink(linkPath.constData());
        m_link.clear();
    }
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = -1;
    m_master = -1;
}

void PtyFrontEnd::masterHungUp(int errorCode)
{
    // EIO: every slave descriptor is closed. Cannot happen while our own stays open, but if
    // it does, listen again a little later instead of spinning on the hang-up.
    if (m_simulator.verbose)
        logLine(QStringLiteral("pty master: %1; listening again in %2 ms")
                    .arg(errorCode ? QString::fromLocal8Bit(std::strerror(errorCode)) : QStringLiteral("end of file"))
                    .arg(kRearmMs));
    // Reading stays off from the FdLink's hang-up handling until the rearm timer fires.
    m_fdLink->channel()->reset();
    m_rearmTimer.start();
}

// Exists only where TIOCGEXCL is defined. It clears the mark with TIOCNXCL only when the mark is
// set and no other process holds the slave.
void PtyFrontEnd::releaseAbandonedExclusive()
{
#ifdef TIOCGEXCL
    int exclusive = 0;
    if (m_slave < 0 || ::ioctl(m_slave, TIOCGEXCL, &exclusive) != 0 || !exclusive)
        return;
    if (slaveOpenElsewhere())
        return;
    ::ioctl(m_slave, TIOCNXCL);
    if (m_simulator.verbose)
        logLine(QStringLiteral("pty: cleared the exclusive-use mark left by a client that is gone"));
#endif
}

bool PtyFrontEnd::slaveOpenElsewhere() const
{
    // Processes whose descriptors we may not read cannot have opened the slave either
    // (it belongs to our user), except root, which the mark does not stop anyway.
    DIR *proc = ::opendir("/proc");
    // When /proc cannot be read, the slave is treated as held, so the mark is left alone.
    if (!proc)
        return true;
    const QByteArray slave = QFile::encodeName(m_slavePath);
    const QByteArray self = QByteArray::number(static_cast<qint64>(::getpid()));
    bool found = false;
    while (!found) {
        const dirent *process = ::readdir(proc);
        if (!process)
            break;
        const char *pid = process->d_name;
        // Skips non-numeric entries such as "self" and this process, whose own slave descriptor
        // must not count.
        if (pid[0] < '0' || pid[0] > '9' || self == pid)
            continue;
        const QByteArray fdPath = QByteArray("/proc/") + pid + "/fd";
        DIR *fds = ::opendir(fdPath.constData());
        if (!fds)
            continue;
        while (const dirent *fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            char target[256];
            const QByteArray entry = fdPath + '/' + fd->d_name;
            // The target is compared by length with the encoded slave path, so no terminator is
            // needed.
            const ssize_t length = ::readlink(entry.constData(), target, sizeof target);
            if (length == slave.size() && slave == QByteArrayView(target, length)) {
                found = true;
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return found;
}

} // namespace q3l::sim

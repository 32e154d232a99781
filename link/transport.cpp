/*
 * Opens and drives the byte link to a reader, either a serial port or a TCP connection, and turns
 * each reason an open can fail into an OpenFailure whose kind and args the window translates, with
 * openFailureText giving the English form. The free parsers check the user's text for line
 * settings, port name, IPv4 address and TCP port before Link::open touches any device. Link holds
 * its device in m_serial or m_socket, chosen by m_tcp and reached through device(); close() hands
 * it to deleteLater and emits closing, which ends any SignalWait in open() or readSome() at once.
 * For each exchange a caller uses discardInput, then write, then readSome.
 */
#include "transport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QTcpSocket>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "signalwait.h"

namespace q3l {

// Each kind takes its values by position: args[0] fills %1 and args[1] fills %2. a.value(i) yields
// an empty string for a missing index, so a failure built with too few args still formats instead
// of going out of range.
QString openFailureText(const OpenFailure &failure)
{
    const QStringList &a = failure.args;
    auto arg = [&a](int i) { return a.value(i); };
    switch (failure.kind) {
    case OpenFailure::None:
        return QString();
    case OpenFailure::LineSettingsForm:
        return QStringLiteral("line settings \"%1\" are not baud,parity,data bits,stop bits").arg(arg(0));
    case OpenFailure::BaudRate:
        return QStringLiteral("baud rate \"%1\" is not a positive number").arg(arg(0));
    case OpenFailure::Parity:
        return QStringLiteral("parity \"%1\" is not n, e or o").arg(arg(0));
    case OpenFailure::DataBits:
        return QStringLiteral("data bits \"%1\" are not 5 to 8").arg(arg(0));
    case OpenFailure::StopBits:
        return QStringLiteral("stop bits \"%1\" are not 1, 1.5 or 2").arg(arg(0));
    case OpenFailure::NoPortName:
        return QStringLiteral("no serial port is named");
    case OpenFailure::PortMissing:
        return QStringLiteral("%1 is not there (unplugged?); R refreshes the list.").arg(arg(0));
    case OpenFailure::PortNoPermission:
        return QStringLiteral("no rights to %1: join group %2, then log in again.").arg(arg(0), arg(1));
    case OpenFailure::PortBusy:
        return QStringLiteral("%1 is in use by another program.").arg(arg(0));
    case OpenFailure::PortOpenFailed:
        return QStringLiteral("%1 cannot be opened: %2").arg(arg(0), arg(1));
    case OpenFailure::LineSettingsRejected:
        return QStringLiteral("%1 does not take the line settings \"%2\": %3").arg(arg(0), arg(1), arg(2));
    case OpenFailure::Address:
        return QStringLiteral("address \"%1\" is not a dotted IPv4 address").arg(arg(0));
    case OpenFailure::PortNumber:
        return QStringLiteral("port \"%1\" is not a number from 1 to 65535").arg(arg(0));
    case OpenFailure::Refused:
        return QStringLiteral("%1 refused the connection (nothing listens there).").arg(arg(0));
    case OpenFailure::NoAnswer:
        return QStringLiteral("%1 did not answer within %2 s").arg(arg(0), arg(1));
    case OpenFailure::ConnectFailed:
        return QStringLiteral("%1 cannot be reached: %2").arg(arg(0), arg(1));
    case OpenFailure::Closed:
        return QStringLiteral("closed while connecting");
    }
    // Reached only for a kind value outside the enumeration, such as one cast from a stored
    // number.
    return QString();
}

// Fields are checked in order and the first bad one is reported with its trimmed text; for example
// "19200,x,8,1" passes the baud part and fails with Parity and args {"x"}. A failure written here
// replaces whatever *failure held.
std::optional<SerialLineSettings> parseLineSettings(const QString &text, OpenFailure *failure)
{
    // failure may be null; then nullopt alone tells the caller that the text was refused.
    auto fail = [&](OpenFailure::Kind kind, const QString &value) -> std::optional<SerialLineSettings> {
        if (failure)
            *failure = OpenFailure { kind, { value } };
        return std::nullopt;
    };
    const QStringList parts = text.split(QLatin1Char(','));
    // The text is split before any trimming, so blanks around each part are allowed, but
    // "19200,e,8" (three parts) is refused as a whole.
    if (parts.size() != 4)
        return fail(OpenFailure::LineSettingsForm, text);
    SerialLineSettings settings;
    bool ok = false;
    const int baud = parts[0].trimmed().toInt(&ok, 10);
    // Zero and negative rates convert without error and are refused by the range test.
    if (!ok || baud <= 0)
        return fail(OpenFailure::BaudRate, parts[0].trimmed());
    settings.baudRate = baud;
    // Parity letters are matched after toLower, so "E" works like "e".
    const QString parity = parts[1].trimmed().toLower();
    if (parity == QLatin1String("n"))
        settings.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("e"))
        settings.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("o"))
        settings.parity = QSerialPort::OddParity;
    else
        return fail(OpenFailure::Parity, parts[1].trimmed());
    const int bits = parts[2].trimmed().toInt(&ok, 10);
    if (!ok || bits < 5 || bits > 8)
        return fail(OpenFailure::DataBits, parts[2].trimmed());
    // The cast relies on QSerialPort::DataBits having the values 5 to 8 for Data5 to Data8, which
    // the range check above keeps.
    settings.dataBits = static_cast<QSerialPort::DataBits>(bits);
    // Stop bits are compared as exact text, so "1.0" or "2.0" are refused.
    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        settings.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        settings.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        settings.stopBits = QSerialPort::TwoStop;
    else
        return fail(OpenFailure::StopBits, stop);
    return settings;
}

// For callers that want only English: reason is written only on failure and may be null.
std::optional<SerialLineSettings> parseLineSettings(const QString &text, QString *reason)
{
    OpenFailure failure;
    const auto settings = parseLineSettings(text, &failure);
    if (!settings && reason)
        *reason = openFailureText(failure);
    return settings;
}

QString systemPortName(const QString &name)
{
    const QString trimmed = name.trimmed();
#ifdef Q_OS_WIN
    return trimmed;
#else
    // Off Windows, "COMn" in any case with n from 1 to 999 becomes /dev/ttyS(n-1), e.g. "com3"
    // gives /dev/ttyS2. "COM0" matches the pattern but fails the n >= 1 test and passes through
    // unchanged, as does any other name.
    static const QRegularExpression com(QStringLiteral("^COM([0-9]{1,3})$"), QRegularExpression::CaseInsensitiveOption);
    const auto match = com.match(trimmed);
    if (match.hasMatch()) {
        const int number = match.captured(1).toInt();
        if (number >= 1)
            return QStringLiteral("/dev/ttyS%1").arg(number - 1);
    }
    return trimmed;
#endif
}

std::optional<quint32> parseIpv4(const QString &text)
{
    static const QRegularExpression dotted(QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const auto match = dotted.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    quint32 address = 0;
    for (int i = 1; i <= 4; ++i) {
        const int part = match.captured(i).toInt();
        if (part > 255)
            return std::nullopt;
        address = (address << 8) | static_cast<quint32>(part);
    }
    return address;
}

// At most five digits keep toInt within int range; "0" and 65536 to 99999 are then refused by the
// range test. Leading zeros pass: "08887" gives 8887.
std::optional<quint16> parseTcpPort(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
    const int port = trimmed.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return static_cast<quint16>(port);
}

// Full device paths are collected, with blank and repeated ones dropped. When the system reports
// no port, COM1 to COM16 are offered so the list is never empty; off Windows systemPortName maps
// them to /dev/ttyS0 to /dev/ttyS15.
QStringList availablePortNames()
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        const QString location = info.systemLocation().trimmed();
        if (!location.isEmpty() && !names.contains(location))
            names.append(location);
    }
    if (names.isEmpty()) {
        for (int i = 1; i <= 16; ++i)
            names.append(QStringLiteral("COM%1").arg(i));
    }
    return names;
}

// stat follows symbolic links, so the group is the target device's. A gid with no group entry
// yields the number as text; a failed stat yields an empty string, and so does every call on
// non-Unix systems.
QString deviceGroup(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    if (const struct group *owner = ::getgrgid(info.st_gid))
        return QString::fromLocal8Bit(owner->gr_name);
    return QString::number(info.st_gid);
#else
    Q_UNUSED(path);
    return QString();
#endif
}

Link::Link(QObject *parent)
    : QObject(parent)
{ }

Link::~Link()
{
    close();
}

// Returns the device of the current mode only; nullptr when that device was never created or was
// handed off by close().
QIODevice *Link::device() const
{
    if (m_tcp)
        return m_socket.get();
    return m_serial.get();
}

// A TCP link counts as open only while connected; a socket still connecting or dropped by the peer
// does not.
bool Link::isOpen() const
{
    if (m_tcp)
        return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
    return m_serial && m_serial->isOpen();
}

// Records the failure and returns false, so that open() can co_return fail(...) in one step.
bool Link::fail(OpenFailure::Kind kind, QStringList args)
{
    m_failure = OpenFailure { kind, std::move(args) };
    return false;
}

// Must be called right after a failed m_serial->open, while m_serial still holds the error; open()
// resets the port only afterwards.
OpenFailure Link::serialOpenFailure(const QString &portName) const
{
    switch (m_serial->error()) {
    case QSerialPort::DeviceNotFoundError:
        return OpenFailure { OpenFailure::PortMissing, { portName } };
    case QSerialPort::PermissionError:
#ifdef Q_OS_UNIX
        // The same error stands for missing rights and for a port another program holds
        // (its lock or its exclusive mark): only the file's own rights tell them apart.
        if (::access(QFile::encodeName(portName).constData(), R_OK | W_OK) != 0 && errno == EACCES) {
            const QString group = deviceGroup(portName);
            // When no owning group can be found, dialout is named instead.
            return OpenFailure { OpenFailure::PortNoPermission, { portName, group.isEmpty() ? QStringLiteral("dialout") : group } };
        }
        return OpenFailure { OpenFailure::PortBusy, { portName } };
#else
        // Windows opens ports without sharing: a port that exists but cannot be had is in use.
        return OpenFailure { OpenFailure::PortBusy, { portName } };
#endif
    default:
        break;
    }
    // Any other error is passed on with the port's own error text.
    return OpenFailure { OpenFailure::PortOpenFailed, { portName, m_serial->errorString() } };
}

// settings is taken by value so the coroutine frame keeps its own copy across the co_await below.
QCoro::Task<bool> Link::open(LinkSettings settings)
{
    // Any earlier device is closed first; its closing signal goes out before this call sets up its
    // own wait, so it cannot end that wait.
    close();
    m_failure = OpenFailure();
    m_tcp = settings.useTcp;
    if (!m_tcp) {
        // Opening a port does not wait: the system answers at once.
        OpenFailure lineFailure;
        const auto line = parseLineSettings(settings.comBaudRate, &lineFailure);
        if (!line) {
            m_failure = lineFailure;
            co_return false;
        }
        const QString portName = systemPortName(settings.comPortName);
        if (portName.isEmpty())
            co_return fail(OpenFailure::NoPortName);
        m_serial = std::make_unique<QSerialPort>();
        m_serial->setPortName(portName);
        if (!m_serial->open(QIODevice::ReadWrite)) {
            m_failure = serialOpenFailure(portName);
            m_serial.reset();
            co_return false;
        }
        // The && chain stops at the first setter that fails, so errorString describes that one;
        // the port is then closed rather than left open with partial settings.
        const bool applied = m_serial->setBaudRate(line->baudRate) && m_serial->setParity(line->parity)
            && m_serial->setDataBits(line->dataBits) && m_serial->setStopBits(line->stopBits)
            && m_serial->setFlowControl(QSerialPort::NoFlowControl);
        if (!applied) {
            m_failure = OpenFailure { OpenFailure::LineSettingsRejected, { portName, settings.comBaudRate, m_serial->errorString() } };
            m_serial->close();
            m_serial.reset();
            co_return false;
        }
        // Bytes already buffered on the newly opened port are thrown away so the first reply
        // starts clean.
        discardInput();
        co_return true;
    }

    const auto address = parseIpv4(settings.netIp);
    if (!address)
        co_return fail(OpenFailure::Address, { settings.netIp });
    const auto port = parseTcpPort(settings.netPort);
    if (!port)
        co_return fail(OpenFailure::PortNumber, { settings.netPort });
    const QString peer = QStringLiteral("%1:%2").arg(QHostAddress(*address).toString()).arg(*port);

    m_socket = std::make_unique<QTcpSocket>();
    // The raw pointer lets the code see after the wait whether close() or another open() replaced
    // m_socket meanwhile.
    QTcpSocket *socket = m_socket.get();
    enum { Connected, Failed, Gone };
    // The wait ends on the first of: connected, a socket error, the socket destroyed, closing
    // emitted, or m_connectTimeoutMs elapsed.
    SignalWait wait(m_connectTimeoutMs, this);
    wait.on(socket, &QAbstractSocket::connected, Connected)
        .on(socket, &QAbstractSocket::errorOccurred, Failed)
        .on(socket, &QObject::destroyed, Gone)
        .on(this, &Link::closing, Gone);
    socket->connectToHost(QHostAddress(*address), *port);
    const int outcome = co_await wait;
    // After close(), m_socket no longer holds this socket (it went to deleteLater), so it is not
    // touched again and the result is Closed.
    if (m_socket.get() != socket || outcome == Gone)
        co_return fail(OpenFailure::Closed);
    // Connected counts only if the socket is still in ConnectedState when the coroutine resumes.
    // LowDelayOption turns off Nagle batching, so short request frames leave at once.
    if (outcome == Connected && socket->state() == QAbstractSocket::ConnectedState) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        co_return true;
    }
    // The seconds are written from milliseconds as a number: 3000 gives "3", 2500 gives "2.5".
    if (outcome == SignalWait::TimedOut)
        fail(OpenFailure::NoAnswer, { peer, QString::number(m_connectTimeoutMs / 1000.0) });
    else if (socket->error() == QAbstractSocket::ConnectionRefusedError)
        fail(OpenFailure::Refused, { peer });
    else
        fail(OpenFailure::ConnectFailed, { peer, socket->errorString() });
    // abort drops the half-made connection at once; reset then deletes the socket immediately,
    // unlike close(), which defers it.
    m_socket->abort();
    m_socket.reset();
    co_return false;
}

// The serial port's unsent and unread bytes are cleared before closing. It can be called when
// nothing is open, and closing is emitted in every case.
void Link::close()
{
    if (m_serial) {
        if (m_serial->isOpen()) {
            m_serial->clear(QSerialPort::AllDirections);
            m_serial->close();
        }
        // Deleted later: a transaction may still be waiting on it.
        m_serial.release()->deleteLater();
    }
    if (m_socket) {
        m_socket->abort();
        m_socket.release()->deleteLater();
    }
    // Emitted last, after both pointers are released, so a waiter that wakes sees device() differ
    // from its own pointer and returns empty.
    emit closing();
}

// Only bytes Qt had already buffered are returned; clear() then drops what the serial driver still
// held. For TCP only the read buffer is taken.
QByteArray Link::discardInput()
{
    QByteArray stale;
    if (m_serial && m_serial->isOpen()) {
        stale = m_serial->readAll();
        m_serial->clear(QSerialPort::AllDirections);
    }
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
        stale = m_socket->readAll();
    }
    return stale;
}

// true only if the device accepted every byte in this one write call; flush pushes the buffered
// bytes out without waiting for the event loop.
bool Link::write(const QByteArray &bytes)
{
    QIODevice *dev = device();
    if (!dev || !isOpen())
        return false;
    const qint64 written = dev->write(bytes);
    if (m_socket)
        m_socket->flush();
    else if (m_serial)
        m_serial->flush();
    return written == bytes.size();
}

// Buffered data is returned at once; otherwise it waits for readyRead, an error, close() or
// timeoutMs. A timeout of zero or less returns only what was already buffered.
QCoro::Task<QByteArray> Link::readSome(int timeoutMs)
{
    QIODevice *dev = device();
    const bool usable = dev && isOpen();
    if (usable && dev->bytesAvailable() > 0)
        co_return dev->readAll();
    if (timeoutMs <= 0)
        co_return QByteArray();
    QElapsedTimer waited;
    waited.start();
    if (usable) {
        enum { Data, Trouble, Gone };
        SignalWait wait(timeoutMs, this);
        wait.on(dev, &QIODevice::readyRead, Data).on(dev, &QObject::destroyed, Gone).on(this, &Link::closing, Gone);
        if (m_tcp)
            wait.on(m_socket.get(), &QAbstractSocket::errorOccurred, Trouble).on(m_socket.get(), &QAbstractSocket::disconnected, Trouble);
        else
            wait.on(m_serial.get(), &QSerialPort::errorOccurred, Trouble);
        const int outcome = co_await wait;
        // The link may have been closed while waiting.
        if (outcome == Gone || device() != dev || !dev->isOpen())
            co_return QByteArray();
        // A wake-up without data, such as an error or a disconnect, falls through to the pause
        // below.
        if (dev->bytesAvailable() > 0)
            co_return dev->readAll();
    }
    // Nothing to wait on, or a wait that ended early without data (peer gone, device error):
    // sit out the rest of the time, so that the caller's loop does not spin. close() ends it.
    const qint64 left = timeoutMs - waited.elapsed();
    // left is what remains of timeoutMs after the first wait, e.g. timeoutMs 500 with an error
    // after 120 ms leaves 380 ms to sit out.
    if (left > 0) {
        SignalWait rest(static_cast<int>(left), this);
        rest.on(this, &Link::closing, 0);
        co_await rest;
    }
    // Reads once more after the pause in case data came during it; a closed or replaced device
    // gives an empty result.
    if (device() != dev || !dev || !dev->isOpen())
        co_return QByteArray();
    co_return dev->readAll();
}

} // namespace q3l

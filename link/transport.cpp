#include "transport.h"

#include <QCoroAbstractSocket>
#include <QCoroIODevice>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QTcpSocket>

#include <chrono>

namespace q3l {

std::optional<SerialLineSettings> parseLineSettings(const QString &text, QString *reason)
{
    auto fail = [&](const QString &why) -> std::optional<SerialLineSettings> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return fail(QStringLiteral("line settings \"%1\" are not baud,parity,data bits,stop bits").arg(text));
    SerialLineSettings settings;
    bool ok = false;
    const int baud = parts[0].trimmed().toInt(&ok, 10);
    if (!ok || baud <= 0)
        return fail(QStringLiteral("baud rate \"%1\" is not a positive number").arg(parts[0].trimmed()));
    settings.baudRate = baud;
    const QString parity = parts[1].trimmed().toLower();
    if (parity == QLatin1String("n"))
        settings.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("e"))
        settings.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("o"))
        settings.parity = QSerialPort::OddParity;
    else
        return fail(QStringLiteral("parity \"%1\" is not n, e or o").arg(parts[1].trimmed()));
    const int bits = parts[2].trimmed().toInt(&ok, 10);
    if (!ok || bits < 5 || bits > 8)
        return fail(QStringLiteral("data bits \"%1\" are not 5 to 8").arg(parts[2].trimmed()));
    settings.dataBits = static_cast<QSerialPort::DataBits>(bits);
    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        settings.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        settings.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        settings.stopBits = QSerialPort::TwoStop;
    else
        return fail(QStringLiteral("stop bits \"%1\" are not 1, 1.5 or 2").arg(stop));
    return settings;
}

QString systemPortName(const QString &name)
{
    const QString trimmed = name.trimmed();
#ifdef Q_OS_WIN
    return trimmed;
#else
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

Link::Link(QObject *parent)
    : QObject(parent)
{ }

Link::~Link()
{
    close();
}

QIODevice *Link::device() const
{
    if (m_tcp)
        return m_socket.get();
    return m_serial.get();
}

bool Link::isOpen() const
{
    if (m_tcp)
        return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
    return m_serial && m_serial->isOpen();
}

QCoro::Task<bool> Link::open(LinkSettings settings)
{
    close();
    m_openError.clear();
    m_tcp = settings.useTcp;
    if (!m_tcp) {
        QString reason;
        const auto line = parseLineSettings(settings.comBaudRate, &reason);
        if (!line) {
            m_openError = reason;
            co_return false;
        }
        const QString portName = systemPortName(settings.comPortName);
        if (portName.isEmpty()) {
            m_openError = QStringLiteral("no serial port is named");
            co_return false;
        }
        m_serial = std::make_unique<QSerialPort>();
        m_serial->setPortName(portName);
        if (!m_serial->open(QIODevice::ReadWrite)) {
            m_openError = QStringLiteral("%1: %2").arg(portName, m_serial->errorString());
            m_serial.reset();
            co_return false;
        }
        const bool applied = m_serial->setBaudRate(line->baudRate) && m_serial->setParity(line->parity)
            && m_serial->setDataBits(line->dataBits) && m_serial->setStopBits(line->stopBits)
            && m_serial->setFlowControl(QSerialPort::NoFlowControl);
        if (!applied) {
            m_openError
                = QStringLiteral("%1: line settings \"%2\" rejected: %3").arg(portName, settings.comBaudRate, m_serial->errorString());
            m_serial->close();
            m_serial.reset();
            co_return false;
        }
        discardInput();
        co_return true;
    }

    const auto address = parseIpv4(settings.netIp);
    if (!address) {
        m_openError = QStringLiteral("address \"%1\" is not a dotted IPv4 address").arg(settings.netIp);
        co_return false;
    }
    const auto port = parseTcpPort(settings.netPort);
    if (!port) {
        m_openError = QStringLiteral("port \"%1\" is not a number from 1 to 65535").arg(settings.netPort);
        co_return false;
    }
    m_socket = std::make_unique<QTcpSocket>();
    QTcpSocket *socket = m_socket.get();
    socket->connectToHost(QHostAddress(*address), *port);
    const bool connected = co_await qCoro(socket).waitForConnected(kConnectTimeoutMs);
    if (m_socket.get() != socket) {
        m_openError = QStringLiteral("closed while connecting");
        co_return false;
    }
    if (!connected) {
        // A peer that never answers leaves no socket error, only the time-out.
        const QString why
            = socket->error() == QAbstractSocket::UnknownSocketError ? QStringLiteral("no answer within 3 s") : socket->errorString();
        m_openError = QStringLiteral("%1:%2: %3").arg(QHostAddress(*address).toString()).arg(*port).arg(why);
        m_socket->abort();
        m_socket.reset();
        co_return false;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    co_return true;
}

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
}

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

QCoro::Task<QByteArray> Link::readSome(int timeoutMs)
{
    QIODevice *dev = device();
    if (!dev || !isOpen()) {
        if (timeoutMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(timeoutMs));
        co_return QByteArray();
    }
    if (dev->bytesAvailable() == 0 && timeoutMs > 0) {
        QElapsedTimer waited;
        waited.start();
        if (m_tcp)
            co_await qCoro(static_cast<QAbstractSocket *>(m_socket.get())).waitForReadyRead(timeoutMs);
        else
            co_await qCoro(static_cast<QIODevice *>(m_serial.get())).waitForReadyRead(timeoutMs);
        // The link may have been closed while waiting.
        if (device() != dev || !dev->isOpen())
            co_return QByteArray();
        // A wait that ended early without data (peer gone, device error) must not turn
        // the caller's loop into a busy loop: sit out the rest of the time.
        if (dev->bytesAvailable() == 0 && waited.elapsed() < timeoutMs)
            co_await QCoro::sleepFor(std::chrono::milliseconds(timeoutMs - waited.elapsed()));
        if (device() != dev || !dev->isOpen())
            co_return QByteArray();
    }
    co_return dev->readAll();
}

} // namespace q3l

#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <QCoroTask>

class QTcpSocket;

namespace q3l {

// The link settings as the window keeps them (and as they are stored).
struct LinkSettings {
    bool useTcp = false;
    QString comPortName = QStringLiteral("COM5");
    QString comBaudRate = QStringLiteral("19200,e,8,1");
    QString netIp = QStringLiteral("192.168.3.7");
    QString netPort = QStringLiteral("8887");
};

struct SerialLineSettings {
    qint32 baudRate = 19200;
    QSerialPort::Parity parity = QSerialPort::EvenParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

// "baud,parity,data bits,stop bits" with parity n, e or o, for example "19200,e,8,1".
// On failure returns nullopt and puts a reason into *reason.
std::optional<SerialLineSettings> parseLineSettings(const QString &text, QString *reason = nullptr);

// The device a port name stands for: "COMn" is the n-th serial port of the system
// (/dev/ttyS(n-1) on Linux); any other name is used as typed.
QString systemPortName(const QString &name);

// Dotted IPv4 address (four decimal parts 0..255).
std::optional<quint32> parseIpv4(const QString &text);
// Decimal TCP port 1..65535.
std::optional<quint16> parseTcpPort(const QString &text);

// Names offered in the port list: the system's serial ports, or COM1..COM16 when it lists none.
QStringList availablePortNames();

// One open link to a reader: a serial port or a TCP connection. Opened for one command
// (or one long operation) and closed again.
class Link : public QObject
{
    Q_OBJECT
public:
    explicit Link(QObject *parent = nullptr);
    ~Link() override;

    // Opens the link the settings choose. On failure returns false and openError() says why.
    QCoro::Task<bool> open(LinkSettings settings);
    void close();
    bool isOpen() const;
    bool isTcp() const { return m_tcp; }
    QString openError() const { return m_openError; }

    // Throws away whatever the reader sent before the next request; returns what it had read
    // of it (bytes the driver still held are dropped unseen).
    QByteArray discardInput();
    bool write(const QByteArray &bytes);
    // Waits at most timeoutMs for data and returns what has arrived (empty on time-out).
    QCoro::Task<QByteArray> readSome(int timeoutMs);

    static constexpr int kConnectTimeoutMs = 3000;

private:
    QIODevice *device() const;

    std::unique_ptr<QSerialPort> m_serial;
    std::unique_ptr<QTcpSocket> m_socket;
    bool m_tcp = false;
    QString m_openError;
};

} // namespace q3l

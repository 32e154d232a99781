#pragma once

#include <cstdint>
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

// Why a link could not be opened: a kind that the window turns into a message in its own
// language, and the values that message names (args[0] is %1, and so on).
struct OpenFailure {
    enum Kind : std::uint8_t {
        None,
        LineSettingsForm, // %1 the text: not baud,parity,data bits,stop bits
        BaudRate, // %1 the baud part
        Parity, // %1 the parity part
        DataBits, // %1 the data-bits part
        StopBits, // %1 the stop-bits part
        NoPortName,
        PortMissing, // %1 port: no such device (unplugged?)
        PortNoPermission, // %1 port, %2 the group that owns the device
        PortBusy, // %1 port: opened by another program
        PortOpenFailed, // %1 port, %2 the system's reason
        LineSettingsRejected, // %1 port, %2 line settings, %3 the system's reason
        Address, // %1 the text: not a dotted IPv4 address
        PortNumber, // %1 the text: not a TCP port number
        Refused, // %1 address:port: nothing listens there
        NoAnswer, // %1 address:port, %2 seconds waited
        ConnectFailed, // %1 address:port, %2 the system's reason
        Closed, // the window closed the link while it was being opened
    };
    Kind kind = None;
    QStringList args;
};
// The reason in English (for logs and tests; the window shows its own translation).
QString openFailureText(const OpenFailure &failure);

// "baud,parity,data bits,stop bits" with parity n, e or o, for example "19200,e,8,1".
// On failure returns nullopt and says why in *failure.
std::optional<SerialLineSettings> parseLineSettings(const QString &text, OpenFailure *failure);
// The same with the reason in English.
std::optional<SerialLineSettings> parseLineSettings(const QString &text, QString *reason = nullptr);

// The device a port name stands for: "COMn" is the n-th serial port of the system
// (/dev/ttyS(n-1) on Linux); any other name is used as typed.
QString systemPortName(const QString &name);

// Dotted IPv4 address (four decimal parts 0..255).
std::optional<quint32> parseIpv4(const QString &text);
// Decimal TCP port 1..65535.
std::optional<quint16> parseTcpPort(const QString &text);

// The group that owns a device file (symlinks followed), as a name; empty when unknown.
QString deviceGroup(const QString &path);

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

    // Opens the link the settings choose. On failure returns false and openFailure() says why.
    // A TCP connect ends on success, on the socket's error (a refusal comes back at once), after
    // connectTimeoutMs() and when close() is called meanwhile.
    QCoro::Task<bool> open(LinkSettings settings);
    // Closes the link; a wait of open() or readSome() in progress ends at once.
    void close();
    bool isOpen() const;
    bool isTcp() const { return m_tcp; }
    OpenFailure openFailure() const { return m_failure; }
    QString openError() const { return openFailureText(m_failure); }

    // Throws away whatever the reader sent before the next request; returns what it had read
    // of it (bytes the driver still held are dropped unseen).
    QByteArray discardInput();
    bool write(const QByteArray &bytes);
    // Waits at most timeoutMs for data and returns what has arrived (empty on time-out).
    QCoro::Task<QByteArray> readSome(int timeoutMs);

    static constexpr int kConnectTimeoutMs = 3000;
    int connectTimeoutMs() const { return m_connectTimeoutMs; }
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }

signals:
    // close() was called: every wait on the old device ends.
    void closing();

private:
    QIODevice *device() const;
    bool fail(OpenFailure::Kind kind, QStringList args = {});
    OpenFailure serialOpenFailure(const QString &portName) const;

    std::unique_ptr<QSerialPort> m_serial;
    std::unique_ptr<QTcpSocket> m_socket;
    bool m_tcp = false;
    int m_connectTimeoutMs = kConnectTimeoutMs;
    OpenFailure m_failure;
};

} // namespace q3l

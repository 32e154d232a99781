#pragma once

// Finds the readers on a line: for each line speed one unaddressed identity request (a lone
// reader answers at once), then identity requests addressed to each ID of a range. Every probe
// waits only as long as its frames take on the wire plus a margin.

#include <cstdint>
#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include "readertext.h"
#include "transaction.h"
#include "transport.h"

namespace q3l {

// The nine speeds a reader's line can be set to.
inline constexpr int kReaderSpeeds[] = { 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600 };

enum class ScanParity { Usual, None, Even, Odd };
// "19200,e,8,1": the usual parity is even at 19200 and none at every other speed.
QString scanLineSettings(int baud, ScanParity parity);

struct ScanPlan {
    LinkSettings link; // port (or address) to scan; its line settings are replaced per speed
    QList<int> speeds; // serial only; ignored over TCP
    ScanParity parity = ScanParity::Usual;
    int firstId = 1;
    int lastId = 32;
    bool crc = true;

    int idCount() const { return lastId >= firstId ? lastId - firstId + 1 : 0; }
    // Identity probes the whole scan sends when no reader answers.
    int probeCount() const;
};

// Time a probe waits: the request and the longest identity reply on the wire at this speed
// (11 bits a byte), plus a margin for the reader, at least kMinProbeMs. Over TCP (baud 0)
// kTcpProbeMs, since a network reader may sit behind a slow serial converter.
inline constexpr int kMinProbeMs = 30;
inline constexpr int kProbeMarginMs = 20;
inline constexpr int kTcpProbeMs = 150;
inline constexpr int kSettleMs = 100; // after the link opens at a new speed
int probeTimeoutMs(int baud);
// Wire time of this many bytes at this speed, in milliseconds (0 over TCP).
double wireMs(int baud, int bytes);
// The longest a scan takes when no reader answers, and what each reader found adds at most
// (a second identity request after a bare acknowledge or a garbled reply, and the name request).
qint64 worstCaseMs(const ScanPlan &plan);
qint64 perReaderMs(const ScanPlan &plan);

struct ScanHit {
    QString lineSettings; // empty over TCP
    int baud = 0;
    std::optional<quint16> id; // none: seen only by the unaddressed probe and garbled
    bool garbled = false; // answered, but with a CRC error or a reply of the wrong length
    bool longForm = false;
    quint16 model = 0;
    quint32 serial = 0;
    quint16 version = 0; // long identity only
    QString modelName;
    QString name; // the reader's own device name, when it answered the name request
};

struct ScanResult {
    bool cancelled = false;
    QString openError; // the link could not be opened (the scan stopped there)
    QList<ScanHit> hits;
    int probes = 0;
    qint64 elapsedMs = 0;
};

// An identity reply, normalised (payload from byte 7): 15 bytes (short form) or 23 (long form).
std::optional<ScanHit> decodeIdentityReply(const std::uint8_t *reply, int count);
// The device name of a 23-byte name reply: bytes 7-18 up to the first zero, blanks trimmed;
// empty for an unset name (first byte 0xFF).
QString decodeNameReply(const std::uint8_t *reply, int count, ReaderCodePage codePage);

class BusScanner : public QObject
{
    Q_OBJECT
public:
    explicit BusScanner(QObject *parent = nullptr);

    Transaction &transaction() { return m_transaction; }
    // "COM5 9600,n,8,1" or "127.0.0.1:8887" while scanning.
    QString linkName() const { return m_linkName; }
    // Model name of a model code (the window's model table); empty when unknown.
    std::function<QString(quint16)> modelName;
    // Code page of the device names (the window's "Encode" choice).
    ReaderCodePage nameCodePage = ReaderCodePage::Big5;

    QCoro::Task<ScanResult> run(ScanPlan plan);
    // Stops after the request in flight.
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_running; }

signals:
    // Before each probe: how many probes are done of how many, at which line settings, to
    // which ID (-1: the unaddressed probe).
    void progress(int done, int total, const QString &lineSettings, int id);
    void found(const q3l::ScanHit &hit);

private:
    enum class ProbeResult { Silent, Identified, Garbled };
    QCoro::Task<ProbeResult> probe(int baud, std::optional<quint16> id, bool crc, ScanHit *hit);
    QCoro::Task<bool> ask(std::uint16_t command, const QByteArray &payload, int timeoutMs);

    Link m_link;
    Transaction m_transaction;
    QString m_linkName;
    bool m_cancel = false;
    bool m_running = false;
};

} // namespace q3l

/*
 * Probes a serial line at each chosen speed, or a TCP link once, for readers. run opens the link,
 * waits kSettleMs, sends one unaddressed identity probe and then one per ID of the range, and
 * closes the link before the next speed. probe wraps ask in a two-attempt loop that sorts each
 * answer into silent, identified or garbled; ask sets the timeouts on the shared Transaction,
 * whose addressing is set by probe and reused by the name request. Identified readers are
 * deduplicated by serial, asked for their name and reported through found, with progress emitted
 * before every probe.
 */
#include "busscan.h"

#include <QElapsedTimer>
#include <QSet>

#include <QCoroTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "identity.h"

namespace q3l {

namespace {

constexpr std::uint16_t kIdentityCommand = 0x0001;
constexpr std::uint16_t kNameCommand = 0x0003;
const QByteArray kIdentityPayload = QByteArray::fromHex("0001000000000000");
// The identity request addressed by ID with a CRC, and the longest reply (16-byte identity or
// name record) the same way.
constexpr int kRequestBytes = 7 + 2 + 8 + 2;
constexpr int kReplyBytes = 7 + 2 + 16 + 2;
constexpr int kBitsPerByte = 11; // start, 8 data, parity, stop

} // namespace

QString scanLineSettings(int baud, ScanParity parity)
{
    QChar letter = QLatin1Char('n');
    switch (parity) {
    case ScanParity::Usual:
        // Usual means even only at 19200: "19200,e,8,1", but "9600,n,8,1".
        letter = baud == 19200 ? QLatin1Char('e') : QLatin1Char('n');
        break;
    case ScanParity::None:
        break;
    case ScanParity::Even:
        letter = QLatin1Char('e');
        break;
    case ScanParity::Odd:
        letter = QLatin1Char('o');
        break;
    }
    return QStringLiteral("%1,%2,8,1").arg(baud).arg(letter);
}

int ScanPlan::probeCount() const
{
    // Example: IDs 1-32 at nine speeds give 33 × 9 = 297 probes; over TCP just 33.
    const int perSpeed = 1 + idCount();
    return link.useTcp ? perSpeed : perSpeed * static_cast<int>(speeds.size());
}

double wireMs(int baud, int bytes)
{
    if (baud <= 0)
        return 0.0;
    return bytes * kBitsPerByte * 1000.0 / baud;
}

int probeTimeoutMs(int baud)
{
    if (baud <= 0)
        return kTcpProbeMs;
    // Request and reply are 19 + 27 = 46 bytes. Example: at 9600 they take 46 × 11 × 1000 / 9600 ≈
    // 52.7 ms, rounded up to 53, plus 20 gives 73; at 115200 it is 5 + 20 = 25, so the 30 ms floor
    // applies.
    const int wire = static_cast<int>(std::ceil(wireMs(baud, kRequestBytes + kReplyBytes)));
    return std::max(kMinProbeMs, wire + kProbeMarginMs);
}

qint64 worstCaseMs(const ScanPlan &plan)
{
    const qint64 perSpeed = 1 + plan.idCount();
    // Example: TCP with IDs 1-32 gives 100 + 33 × 150 = 5050 ms; 9600 alone gives 100 + 33 × 73 =
    // 2509 ms.
    if (plan.link.useTcp)
        return kSettleMs + perSpeed * probeTimeoutMs(0);
    qint64 total = 0;
    for (int baud : plan.speeds)
        total += kSettleMs + perSpeed * probeTimeoutMs(baud);
    return total;
}

qint64 perReaderMs(const ScanPlan &plan)
{
    int slowest = plan.link.useTcp ? probeTimeoutMs(0) : 0;
    for (int baud : plan.speeds) {
        if (!plan.link.useTcp)
            slowest = std::max(slowest, probeTimeoutMs(baud));
    }
    // Three times the slowest probe wait: speeds 9600 and 115200 give 3 × 73 = 219 ms, TCP 450 ms.
    return 3LL * slowest;
}

std::optional<ScanHit> decodeIdentityReply(const std::uint8_t *reply, int count)
{
    const auto identity = decodeIdentity(reply, count);
    if (!identity)
        return std::nullopt;
    ScanHit hit;
    hit.longForm = identity->longForm;
    hit.model = identity->modelCode;
    hit.id = identity->deviceId;
    hit.version = identity->version;
    hit.serial = identity->serial;
    return hit;
}

QString decodeNameReply(const std::uint8_t *reply, int count, ReaderCodePage codePage)
{
    // Only a 23-byte reply is read, and 0xFF as its first payload byte means no name; the 12 bytes
    // from offset 7 are decoded in the chosen code page and trimmed.
    if (count != 23 || reply[7] == 0xFF)
        return QString();
    return decodeReaderText(reply + 7, 12, ReaderTextForm { false, codePage }).trimmed();
}

BusScanner::BusScanner(QObject *parent)
    : QObject(parent)
    , m_link(this)
    , m_transaction(&m_link)
{ }

QCoro::Task<bool> BusScanner::ask(std::uint16_t command, const QByteArray &payload, int timeoutMs)
{
    // Cleared first so that, after a failure, non-empty detail belongs to this request; probe
    // counts that as a bad reply rather than silence.
    m_transaction.ErrorDetail.clear();
    m_transaction.ReplyTimeoutMs = timeoutMs;
    // A line that never falls silent must not hold a probe for long either.
    m_transaction.ReplyLimitMs = 4 * timeoutMs;
    co_return co_await m_transaction.TransactCommand(command, payload);
}

QCoro::Task<BusScanner::ProbeResult> BusScanner::probe(int baud, std::optional<quint16> id, bool crc, ScanHit *hit)
{
    Addressing addressing;
    addressing.mode = id ? AddressMode::ById : AddressMode::None;
    addressing.deviceId = id.value_or(1);
    addressing.crc = crc;
    m_transaction.addressing = addressing;
    const int timeout = probeTimeoutMs(baud);

    // A garbled answer is asked once more: one bad reply may be noise on the line.
    bool garbled = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool ok = co_await ask(kIdentityCommand, kIdentityPayload, timeout);
        bool crcError = !ok && !m_transaction.ErrorDetail.isEmpty();
        // A 7-byte reply carries no payload, so the request is repeated with an empty payload and
        // its outcome replaces the first.
        if (ok && m_transaction.ReplyCount() == 7) {
            // Acknowledged without identity: the empty request asks for the short form.
            ok = co_await ask(kIdentityCommand, QByteArray(), timeout);
            crcError = !ok && !m_transaction.ErrorDetail.isEmpty();
        }
        // Silence after a garbled first attempt still reports Garbled, since something did answer.
        if (!ok && !crcError) {
            // Silence (or bytes that never made a frame).
            co_return garbled ? ProbeResult::Garbled : ProbeResult::Silent;
        }
        if (ok) {
            if (const auto decoded = decodeIdentityReply(m_transaction.ReplyBuffer(), m_transaction.ReplyCount())) {
                *hit = *decoded;
                co_return ProbeResult::Identified;
            }
        }
        // Reached by a failure with detail or an ok reply that decodeIdentityReply refuses; e.g. a
        // CRC error then a good identity gives Identified, two bad replies give Garbled.
        garbled = true;
    }
    co_return ProbeResult::Garbled;
}

QCoro::Task<ScanResult> BusScanner::run(ScanPlan plan)
{
    ScanResult result;
    if (m_running)
        co_return result;
    m_running = true;
    m_cancel = false;
    QElapsedTimer clock;
    clock.start();

    const bool tcp = plan.link.useTcp;
    // Over TCP the loop runs once with baud 0, which selects the TCP wait.
    const QList<int> speeds = tcp ? QList<int> { 0 } : plan.speeds;
    const int total = plan.probeCount();
    int done = 0;
    QSet<quint32> serials;
    QSet<QString> garbledSeen;

    for (int baud : speeds) {
        if (m_cancel)
            break;
        LinkSettings settings = plan.link;
        QString lineSettings;
        if (tcp) {
            m_linkName = QStringLiteral("%1:%2").arg(settings.netIp, settings.netPort);
        } else {
            lineSettings = scanLineSettings(baud, plan.parity);
            settings.comBaudRate = lineSettings;
            m_linkName = settings.comPortName + QLatin1Char(' ') + lineSettings;
        }
        if (!co_await m_link.open(settings)) {
            // A speed the port does not take is skipped; a port that cannot be opened at all
            // fails at every speed.
            if (result.openError.isEmpty())
                result.openError = m_link.openError();
            // Skipped probes still count as done so progress reaches total, but result.probes
            // stays unchanged, which lets showResult tell a port that never opened.
            done += 1 + plan.idCount();
            continue;
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(kSettleMs));

        std::optional<ScanHit> unaddressedGarble;
        bool foundHere = false;
        for (int index = -1; index < plan.idCount(); ++index) {
            if (m_cancel)
                break;
            const std::optional<quint16> id = index < 0 ? std::nullopt : std::optional<quint16>(static_cast<quint16>(plan.firstId + index));
            // done counts finished probes, not the one about to be sent; the unaddressed probe
            // reports ID -1.
            emit progress(done, total, lineSettings, id ? *id : -1);
            ScanHit hit;
            const ProbeResult answer = co_await probe(baud, id, plan.crc, &hit);
            ++done;
            ++result.probes;
            if (answer == ProbeResult::Silent)
                continue;
            hit.lineSettings = lineSettings;
            hit.baud = baud;
            if (answer == ProbeResult::Garbled) {
                if (!id) {
                    // Several readers answering at once garble too: told only when no
                    // addressed probe at this speed finds anyone.
                    hit.id.reset();
                    hit.garbled = true;
                    unaddressedGarble = hit;
                    continue;
                }
                foundHere = true;
                // One row per speed and ID, e.g. key "9600/5"; the hit is rebuilt so no partial
                // identity fields reach the table.
                const QString key = QStringLiteral("%1/%2").arg(baud).arg(*id);
                if (garbledSeen.contains(key))
                    continue;
                garbledSeen.insert(key);
                hit = ScanHit();
                hit.lineSettings = lineSettings;
                hit.baud = baud;
                hit.id = id;
                hit.garbled = true;
                result.hits.append(hit);
                emit found(hit);
                continue;
            }
            foundHere = true;
            // A reader answers the unaddressed probe and its own ID, and one that listens at any
            // speed answers at every speed: each is told once.
            if (serials.contains(hit.serial))
                continue;
            serials.insert(hit.serial);
            if (modelName)
                hit.modelName = modelName(hit.model);
            // The name request keeps the last probe's mode and CRC; an addressed reader is asked
            // at the ID it reported, else at the probed one.
            Addressing nameAddressing = m_transaction.addressing;
            if (id)
                nameAddressing.deviceId = hit.id.value_or(*id);
            m_transaction.addressing = nameAddressing;
            if (co_await ask(kNameCommand, QByteArray(), probeTimeoutMs(baud)))
                hit.name = decodeNameReply(m_transaction.ReplyBuffer(), m_transaction.ReplyCount(), nameCodePage);
            result.hits.append(hit);
            emit found(hit);
        }
        // Example: if the unaddressed probe garbles at 9600 but ID 3 answers, only ID 3 is listed;
        // otherwise the garble gets one row without an ID.
        if (unaddressedGarble && !foundHere) {
            result.hits.append(*unaddressedGarble);
            emit found(*unaddressedGarble);
        }
        // Closed after each speed, including after a cancel, so the next open applies the new line
        // settings.
        m_link.close();
    }
    m_link.close();
    result.cancelled = m_cancel;
    result.elapsedMs = clock.elapsed();
    m_running = false;
    co_return result;
}

} // namespace q3l

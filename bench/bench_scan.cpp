// How long a bus scan takes: IDs 1-32 at three line speeds over the simulator's
// pseudo-terminal, with three readers on the bus, against its floor (the frames' wire time plus
// the simulator's reply time). Not a test: it prints numbers.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "busscan.h"
#include "simprocess.h"
#include "transaction.h"
#include "transport.h"

using namespace q3l;

namespace {

constexpr int kRepeats = 3;
constexpr int kRoundTrips = 200;
// Bytes on the wire with ID addressing and CRC: identity request and reply, name request and reply.
constexpr int kIdentityRequest = 7 + 2 + 8 + 2;
constexpr int kIdentityReply = 7 + 2 + 16 + 2;
constexpr int kNameRequest = 7 + 2 + 2;
constexpr int kNameReply = 7 + 2 + 16 + 2;

// The simulator's own time per answered request: round trips of the identity request over
// the pseudo-terminal (which moves bytes at once, whatever speed it is set to).
QCoro::Task<double> simReplyMs(LinkSettings settings)
{
    Link link;
    if (!co_await link.open(settings))
        co_return 0.0;
    Transaction t(&link);
    // Reader 3 listens at 115200.
    t.addressing = Addressing { AddressMode::ById, 3, 0, true };
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRoundTrips; ++i) {
        if (!co_await t.TransactCommand(0x0001, QByteArray::fromHex("0001000000000000")))
            co_return -1.0;
    }
    co_return clock.nsecsElapsed() / 1e6 / kRoundTrips;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QList<int> speeds { 9600, 19200, 115200 };
    SimProcess sim;
    if (!sim.start({ "--readers", "3", "--speeds", "9600,19200,115200" })) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.error()));
        return 1;
    }
    ScanPlan plan;
    plan.link.comPortName = sim.ptyPath();
    plan.speeds = speeds;
    plan.parity = ScanParity::None; // a pseudo-terminal takes no parity
    plan.firstId = 1;
    plan.lastId = 32;

    LinkSettings direct = plan.link;
    direct.comBaudRate = QStringLiteral("115200,n,8,1");
    const double replyMs = QCoro::waitFor(simReplyMs(direct));
    if (replyMs < 0) {
        std::fprintf(stderr, "the simulated reader at 115200 does not answer\n");
        return 1;
    }

    std::vector<double> times;
    ScanResult last;
    for (int i = 0; i < kRepeats; ++i) {
        BusScanner scanner;
        last = QCoro::waitFor(scanner.run(plan));
        times.push_back(last.elapsedMs / 1000.0);
    }

    // Floor: every probe's request on the wire; for each reader found its reply, the name
    // request and reply, and the simulator's time for both; the pause after opening at each
    // speed. The scan itself also waits out the time-out of every probe nobody answers.
    double wire = 0.0;
    double answeredWire = 0.0;
    int silent = 0;
    double silentWaits = 0.0;
    for (int baud : speeds) {
        wire += (1 + plan.idCount()) * wireMs(baud, kIdentityRequest);
        silent += 1 + plan.idCount();
        silentWaits += (1 + plan.idCount()) * probeTimeoutMs(baud);
    }
    int replies = 0;
    for (const ScanHit &hit : last.hits) {
        // Each reader answers its own ID, and reader 0 also the unaddressed probe.
        const int probes = hit.id == std::optional<quint16>(1) ? 2 : 1;
        const double probeWire = wireMs(hit.baud, kIdentityRequest + kIdentityReply);
        answeredWire += probes * probeWire + wireMs(hit.baud, kNameRequest + kNameReply);
        wire += probes * wireMs(hit.baud, kIdentityReply) + wireMs(hit.baud, kNameRequest + kNameReply);
        replies += probes + 1;
        silent -= probes;
        silentWaits -= probes * probeTimeoutMs(hit.baud);
    }
    const double settle = speeds.size() * kSettleMs;
    const double floorMs = wire + replies * replyMs + settle;
    const double expectedMs = settle + silentWaits + answeredWire + replies * replyMs;
    std::printf("bus scan, IDs %d-%d at %d, %d and %d bit/s, 3 readers, median of %d scans\n", plan.firstId, plan.lastId, speeds[0],
        speeds[1], speeds[2], kRepeats);
    std::printf("  readers found                 : %10lld\n", static_cast<long long>(last.hits.size()));
    std::printf("  probes                        : %10d\n", last.probes);
    std::printf("  scan time                     : %10.2f s\n", median(times));
    std::printf("  floor (wire + simulator)      : %10.2f s  (wire %.2f s, %d replies of %.2f ms, pauses %.2f s)\n", floorMs / 1000.0,
        wire / 1000.0, replies, replyMs, settle / 1000.0);
    std::printf("  expected with the time-outs   : %10.2f s  (%d silent probes wait %.2f s by design)\n", expectedMs / 1000.0, silent,
        silentWaits / 1000.0);
    std::printf("  scan time / expected          : %10.2f\n", median(times) * 1000.0 / expectedMs);
    return 0;
}

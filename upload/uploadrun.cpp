#include "uploadrun.h"

#include <QElapsedTimer>

#include <algorithm>

#include "firmwareimage.h"
#include "transaction.h"
#include "uploadpayloads.h"

namespace q3l {

namespace {

constexpr int kProbeAttempts = 5;
constexpr int kPageAttempts = 5;
constexpr int kFontPageAttempts = 3;

// One run's line work: every request goes through here so that the stats see it.
class Runner
{
public:
    Runner(Transaction &t, UploadSink &sink)
        : m_t(t)
        , m_sink(sink)
    {
        m_quiet.start();
    }

    // A pause is the time the line stays quiet: it counts from the last byte that went over
    // the line (or the link's opening), so that what is done with a reply takes nothing
    // from the page rate. The line is never quiet for less than stated.
    QCoro::Task<> pause(int ms)
    {
        outcome.stats.pauseMs += ms;
        const qint64 until = qint64(ms) * 1000000;
        for (qint64 left = until - quietNsecs(); left > 0; left = until - quietNsecs()) {
            // Whole milliseconds through the window's timer, the last fraction by passes of
            // the event loop (a timer's resolution is a millisecond).
            if (left >= 1500000)
                co_await m_sink.pause(static_cast<int>((left - 500000) / 1000000));
            else
                co_await m_sink.yield();
        }
    }

    QCoro::Task<bool> send(std::uint16_t command, QByteArray payload)
    {
        const bool ok = co_await m_t.TransactCommand(command, std::move(payload));
        qint64 bytes = m_t.TxHexText.size() / 3;
        if (ok)
            bytes += m_t.RxHexText.size() / 3;
        (m_switched ? outcome.stats.bytesAfterSwitch : outcome.stats.bytesBeforeSwitch) += bytes;
        ++outcome.stats.transactions;
        co_return ok;
    }

    QCoro::Task<> reopen(const QString &lineSettings)
    {
        m_switched = true;
        const bool opened = co_await m_sink.reopenLink(lineSettings);
        m_quiet.restart();
        if (opened)
            co_await pause(100);
    }

    // Stops the run here: a cancel when one was asked for, else a failure.
    UploadOutcome stop(UploadPass pass, int page)
    {
        outcome.ok = false;
        outcome.cancelled = m_sink.stopRequested();
        outcome.pass = pass;
        outcome.page = page;
        return outcome;
    }

    bool stopRequested() const { return m_sink.stopRequested(); }
    const Transaction &t() const { return m_t; }
    UploadSink &sink() { return m_sink; }

    UploadOutcome outcome;

private:
    Transaction &m_t;
    UploadSink &m_sink;
    bool m_switched = false;
    // Since the link was opened (or reopened at the high speed).
    QElapsedTimer m_quiet;

    qint64 quietNsecs() const { return std::min(m_quiet.nsecsElapsed(), m_t.quietNsecs()); }
};

// Up to five empty 0x003D requests until one gets the 8-byte ready answer.
QCoro::Task<bool> probeBootLoader(Runner &r)
{
    for (int attempt = 0; attempt < kProbeAttempts; ++attempt) {
        if (r.stopRequested())
            co_return false;
        co_await r.pause(100);
        if (co_await r.send(kCmdUpgradeControl, QByteArray()) && r.t().ReplyCount() == kReadyReplyCount)
            co_return true;
    }
    co_return false;
}

// The program and verify passes of a firmware or ISP upgrade. Returns true when every page
// was written and read back the same; otherwise r.outcome says where it stopped.
QCoro::Task<bool> writeAndVerify(Runner &r, const FirmwareImage *image, std::uint16_t writeCommand, std::uint16_t verifyStart)
{
    const int pages = image->pageCount;
    UploadCounters &counters = r.outcome.counters;

    co_await r.pause(150);
    if (r.stopRequested() || !co_await r.send(kCmdUpgradeControl, QByteArray())) {
        r.stop(UploadPass::Program, 0);
        co_return false;
    }
    co_await r.pause(50);
    r.sink().passStarted(UploadPass::Program, pages);
    for (int page = 0; page < pages; ++page) {
        const QByteArray payload = pageWritePayload(page, image->page(page));
        co_await r.pause(2);
        bool written = false;
        for (int attempt = 0; attempt < kPageAttempts && !written; ++attempt) {
            if (r.stopRequested())
                break;
            // Any reply counts: the boot loader's answer to a write carries nothing the tool uses.
            written = co_await r.send(writeCommand, payload);
            if (!written) {
                co_await r.pause(100);
                ++counters.programRetries;
                r.sink().retried(UploadPass::Program, counters);
            }
        }
        if (!written) {
            r.stop(UploadPass::Program, page);
            co_return false;
        }
        r.sink().pageDone(UploadPass::Program, page);
    }
    r.sink().passDone(UploadPass::Program, pages);

    co_await r.pause(50);
    if (r.stopRequested() || !co_await r.send(verifyStart, QByteArray())) {
        r.stop(UploadPass::Verify, 0);
        co_return false;
    }
    co_await r.pause(150);
    r.sink().passStarted(UploadPass::Verify, pages);
    for (int page = 0; page < pages; ++page) {
        const QByteArray payload = pageReadPayload(page);
        co_await r.pause(2);
        bool read = false;
        for (int attempt = 0; attempt < kPageAttempts && !read; ++attempt) {
            if (r.stopRequested())
                break;
            // A read-back that does not hold a whole page verifies nothing: it is a failed attempt.
            read = co_await r.send(kCmdPageRead, payload) && r.t().ReplyCount() == kPageReadReplyCount;
            if (!read) {
                co_await r.pause(100);
                ++counters.verifyRetries;
                r.sink().retried(UploadPass::Verify, counters);
            }
        }
        if (!read || !pageReadMatches(r.t().ReplyBuffer(), r.t().ReplyCount(), image->page(page))) {
            r.stop(UploadPass::Verify, page);
            co_return false;
        }
        r.sink().pageDone(UploadPass::Verify, page);
    }
    r.sink().passDone(UploadPass::Verify, pages);
    co_return true;
}

} // namespace

QCoro::Task<UploadOutcome> runFirmwareUpgrade(Transaction &t, UploadSink &sink, const FirmwareImage *image, FirmwareRun run)
{
    Runner r(t, sink);
    r.outcome.pageCount = image->pageCount;

    // Entry, twice; the results say nothing (a reader already in its boot loader, a reader
    // that switched its speed after the first one).
    const QByteArray entry = upgradeEntryPayload(run.entryCode, run.speedIndex);
    co_await r.pause(100);
    co_await r.send(kCmdUpgradeControl, entry);
    co_await r.pause(100);
    co_await r.send(kCmdUpgradeControl, entry);
    const QString lineSettings = run.speedIndex ? highSpeedLineSettings(*run.speedIndex) : QString();
    if (!lineSettings.isEmpty())
        co_await r.reopen(lineSettings);

    if (!co_await probeBootLoader(r))
        co_return r.stop(UploadPass::Probe, -1);
    // After a failure the reader stays in its boot loader: no exit, a new run starts over.
    if (!co_await writeAndVerify(r, image, kCmdFirmwarePageWrite, kCmdUpgradeControl))
        co_return r.outcome;

    sink.stepStarted(UploadPass::Exit);
    const QByteArray exit = upgradeExitPayload(run.exitCode);
    co_await r.pause(100);
    co_await r.send(kCmdUpgradeControl, exit);
    co_await r.pause(100);
    co_await r.send(kCmdUpgradeControl, exit);
    co_await r.pause(100);
    r.outcome.ok = true;
    co_return r.outcome;
}

QCoro::Task<UploadOutcome> runIspUpgrade(Transaction &t, UploadSink &sink, const FirmwareImage *image)
{
    Runner r(t, sink);
    r.outcome.pageCount = image->pageCount;
    co_await r.pause(100);
    if (!co_await probeBootLoader(r))
        co_return r.stop(UploadPass::Probe, -1);
    if (!co_await writeAndVerify(r, image, kCmdIspPageWrite, kCmdIspVerifyStart))
        co_return r.outcome;
    r.outcome.ok = true;
    co_return r.outcome;
}

namespace {

// Probe, start and the pages of a font upload; r.outcome says where it stopped.
QCoro::Task<bool> uploadFontPages(Runner &r, const FontLoad *font)
{
    bool answered = false;
    for (int attempt = 0; attempt < kProbeAttempts && !answered; ++attempt) {
        if (r.stopRequested())
            break;
        co_await r.pause(100);
        answered = co_await r.send(kCmdIdentityProbe, QByteArray());
    }
    if (!answered) {
        r.stop(UploadPass::Probe, -1);
        co_return false;
    }

    r.sink().stepStarted(UploadPass::Upload);
    co_await r.pause(100);
    if (r.stopRequested() || !co_await r.send(kCmdIdentityProbe, QByteArray())) {
        r.stop(UploadPass::Upload, 0);
        co_return false;
    }
    co_await r.pause(100);
    r.sink().passStarted(UploadPass::Upload, kFontPages);
    UploadCounters &counters = r.outcome.counters;
    for (int page = 0; page < kFontPages; ++page) {
        const QByteArray payload = fontPagePayload(page, font->page(page));
        co_await r.pause(1);
        bool done = false;
        for (int attempt = 0; attempt < kFontPageAttempts && !done; ++attempt) {
            if (r.stopRequested())
                break;
            done = co_await r.send(kCmdFontMemory, payload) && fontPageAccepted(r.t().ReplyBuffer(), r.t().ReplyCount(), page);
            if (!done) {
                co_await r.pause(200);
                ++counters.tries;
                r.sink().retried(UploadPass::Upload, counters);
            }
        }
        if (!done) {
            r.stop(UploadPass::Upload, page);
            co_return false;
        }
        r.sink().pageDone(UploadPass::Upload, page);
    }
    r.sink().passDone(UploadPass::Upload, kFontPages);
    co_return true;
}

} // namespace

QCoro::Task<UploadOutcome> runFontUpload(Transaction &t, UploadSink &sink, const FontLoad *font, std::optional<int> speedIndex)
{
    Runner r(t, sink);
    r.outcome.pageCount = kFontPages;
    const QString lineSettings = speedIndex ? highSpeedLineSettings(*speedIndex) : QString();
    const bool highSpeed = !lineSettings.isEmpty();
    co_await r.pause(100);
    if (highSpeed) {
        const QByteArray change = fontSwitchPayload(*speedIndex);
        co_await r.send(kCmdFontMemory, change);
        co_await r.pause(100);
        co_await r.send(kCmdFontMemory, change);
        co_await r.reopen(lineSettings);
    }

    const bool uploaded = co_await uploadFontPages(r, font);
    if (highSpeed) {
        // Past the switch the reader is at the high speed until it restarts, whatever
        // happened: both restarts always follow.
        for (int k = 0; k < 2; ++k) {
            co_await r.pause(100);
            co_await r.send(kCmdRestart, fontRestartPayload());
        }
    }
    r.outcome.ok = uploaded;
    co_return r.outcome;
}

} // namespace q3l

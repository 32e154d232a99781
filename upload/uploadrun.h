#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include <QCoroTask>

namespace q3l {

class Transaction;
struct FirmwareImage;
struct FontLoad;

// The steps of an upload, as failures and progress name them.
enum class UploadPass : std::uint8_t {
    Probe, // the reader's answer before the passes
    Program, // firmware or ISP page writes
    Verify, // page read-backs
    Upload, // font page writes
    Exit, // leaving upgrade mode ("Upgrading ...")
};

// Retries over the whole run.
struct UploadCounters {
    int programRetries = 0;
    int verifyRetries = 0;
    int tries = 0; // font page attempts that failed
};

// What a run did on the line, for the benchmark: the pauses it waited (the stated values)
// and the request and reply bytes, before and after a switch to the high speed.
struct UploadStats {
    qint64 pauseMs = 0;
    qint64 bytesBeforeSwitch = 0;
    qint64 bytesAfterSwitch = 0;
    int transactions = 0;
};

struct UploadOutcome {
    bool ok = false;
    bool cancelled = false;
    UploadPass pass = UploadPass::Probe; // where a failure or cancel happened
    int page = -1; // the page (0-based) it happened on; -1 outside the pages
    int pageCount = 0;
    UploadCounters counters;
    UploadStats stats;
};

// What a run needs around it: the pauses, reopening the link at the high speed, the cancel
// request, and where progress goes. Widget-free; the page implements it.
class UploadSink
{
public:
    virtual ~UploadSink() = default;
    // A pause that never ends early.
    virtual QCoro::Task<> pause(int ms) = 0;
    // One pass of the event loop.
    virtual QCoro::Task<> yield() = 0;
    // Closes the link and opens the serial port again with these line settings.
    virtual QCoro::Task<bool> reopenLink(QString lineSettings) = 0;
    // Checked before every request of the probe and page loops: the run ends there.
    virtual bool stopRequested() const = 0;
    // A pass over pages begins, a page of it is done (0-based), every page of it is done.
    virtual void passStarted(UploadPass pass, int pages) = 0;
    virtual void pageDone(UploadPass pass, int page) = 0;
    virtual void passDone(UploadPass pass, int pages) = 0;
    virtual void retried(UploadPass pass, const UploadCounters &counters) = 0;
    // A step begins that the status panel names (Exit: "Upgrading ...", Upload: "Font upload ...").
    virtual void stepStarted(UploadPass pass) = 0;
};

// Firmware upgrade: entry (twice, at the high speed when speedIndex is set, then the link
// reopened at that speed), probe, program pass (0x003E), verify pass, exit (twice). The
// exit is sent only after every page was written and read back the same.
struct FirmwareRun {
    QByteArray entryCode; // 2 bytes
    QByteArray exitCode; // 2 bytes
    std::optional<int> speedIndex;
};
QCoro::Task<UploadOutcome> runFirmwareUpgrade(Transaction &t, UploadSink &sink, const FirmwareImage *image, FirmwareRun run);

// ISP upgrade: probe, program pass with 0x003B, verify pass started with 0x003C; no entry or exit.
QCoro::Task<UploadOutcome> runIspUpgrade(Transaction &t, UploadSink &sink, const FirmwareImage *image);

// Font upload: (switch twice and reopen at the high speed), probe, start, all 8192 pages;
// on the high-speed path the two restarts follow whatever happened after the switch.
QCoro::Task<UploadOutcome> runFontUpload(Transaction &t, UploadSink &sink, const FontLoad *font, std::optional<int> speedIndex);

} // namespace q3l

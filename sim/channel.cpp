/*
 * Turns request bytes from one transport into replies written through the writer callback. Bytes
 * collect in a RequestStream, each complete frame is handed to the shared bus, and the fault rules
 * picked for that reply may reshape it, delay it or drop the connection. Untimed replies go out at
 * once or through m_queue, whose WriteSteps are released one by one by the single-shot step timer.
 * With a line rate, replies first wait in m_timed until their wire time has passed; a timerfd
 * notifier wakes releaseDue, which feeds them into the same queue. reset clears all three stages
 * and both timers.
 */
#include "channel.h"

#include <cstdio>
#include <utility>

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QStringList>

namespace q3l::sim {
namespace {

// Gives BadStart and Incomplete an empty note, so logTraffic writes their rx line without the
// parenthesised note.
QString statusText(q3l::ParseStatus status)
{
    switch (status) {
    case q3l::ParseStatus::Ok:
        return QStringLiteral("ok");
    case q3l::ParseStatus::BadCrc:
        return QStringLiteral("bad CRC, no reply");
    case q3l::ParseStatus::BadMode:
        return QStringLiteral("bad mode word, no reply");
    case q3l::ParseStatus::BadLength:
        return QStringLiteral("bad length, no reply");
    case q3l::ParseStatus::BadStart:
    case q3l::ParseStatus::Incomplete:
        break;
    }
    return QString();
}

// Names come in a fixed order, separated by spaces; cut and delay carry their values only when
// set, e.g. badcrc with a 50 ms delay gives "badcrc delay=50". A negative cutTo means no cut.
QString faultText(const FaultSet &faults)
{
    QStringList names;
    if (faults.silent)
        names << QStringLiteral("silent");
    if (faults.badCrc)
        names << QStringLiteral("badcrc");
    if (faults.noise)
        names << QStringLiteral("noise");
    if (faults.stray06)
        names << QStringLiteral("stray06");
    if (faults.split)
        names << QStringLiteral("split");
    if (faults.trailing)
        names << QStringLiteral("trailing");
    if (faults.ack)
        names << QStringLiteral("ack");
    if (faults.babble)
        names << QStringLiteral("babble");
    if (faults.flip)
        names << QStringLiteral("flip");
    if (faults.reset)
        names << QStringLiteral("reset");
    if (faults.cutTo >= 0)
        names << QStringLiteral("cut=%1").arg(faults.cutTo);
    if (faults.delayMs > 0)
        names << QStringLiteral("delay=%1").arg(faults.delayMs);
    return names.join(QLatin1Char(' '));
}

} // namespace

// Writes the text in the local 8-bit encoding plus a newline with a single fwrite to stderr.
void logLine(const QString &text)
{
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
}

void logTraffic(const QString &channel, const char *direction, const QByteArray &bytes, const QString &note)
{
    // The line is "name direction hex"; a non-empty note follows after two spaces, in parentheses.
    QString text = QStringLiteral("%1 %2 %3").arg(channel, QLatin1String(direction), q3l::hexText(bytes).trimmed());
    if (!note.isEmpty())
        text += QStringLiteral("  (%1)").arg(note);
    logLine(text);
}

Channel::Channel(Simulator &simulator, QString name, Writer writer, QObject *parent)
    : QObject(parent)
    , m_simulator(simulator)
    , m_name(std::move(name))
    , m_writer(std::move(writer))
{
    m_clock.start();
    // Each WriteStep's wait runs on this precise single-shot timer, and pump runs again when it
    // expires.
    m_stepTimer.setSingleShot(true);
    m_stepTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_stepTimer, &QTimer::timeout, this, &Channel::pump);
    m_staleTimer.setSingleShot(true);
    m_staleTimer.setInterval(kStaleFrameMs);
    // The stale timer is restarted by every receive that leaves bytes pending, so the 1000 ms
    // count from the last chunk received.
    connect(&m_staleTimer, &QTimer::timeout, this, [this] {
        if (m_simulator.verbose)
            logLine(QStringLiteral("%1 dropped %2 bytes of an unfinished request").arg(m_name).arg(m_stream.pendingBytes()));
        m_stream.clear();
    });
    // The timerfd exists only when an upload line rate is configured; if it cannot be created,
    // m_lineTimerFd stays -1 and armLineTimer does nothing.
    if (m_simulator.bus.options().upload.lineRate > 0) {
        // Replies timed to a tenth of a millisecond: a font page is 3.1 ms of wire at 921600.
        m_lineTimerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_lineTimerFd >= 0) {
            m_lineTimer = new QSocketNotifier(m_lineTimerFd, QSocketNotifier::Read, this);
            connect(m_lineTimer, &QSocketNotifier::activated, this, [this] {
                std::uint64_t expirations = 0;
                // Reading the expiration count drains the fd, so the notifier does not fire again
                // for the same expiry.
                [[maybe_unused]] const ssize_t got = ::read(m_lineTimerFd, &expirations, sizeof expirations);
                releaseDue();
            });
        }
    }
}

Channel::~Channel()
{
    // The notifier goes before the fd it watches is closed.
    delete m_lineTimer;
    if (m_lineTimerFd >= 0)
        ::close(m_lineTimerFd);
}

void Channel::receive(const QByteArray &bytes)
{
    const bool verbose = m_simulator.verbose;
    // droppedAfterGap is a running total, so comparing it before and after append logs only the
    // bytes this call dropped.
    const qint64 dropped = m_stream.droppedAfterGap();
    m_stream.append(bytes, m_clock.elapsed());
    if (verbose && m_stream.droppedAfterGap() > dropped)
        logLine(QStringLiteral("%1 dropped %2 bytes of a request left unfinished before a pause")
                    .arg(m_name)
                    .arg(m_stream.droppedAfterGap() - dropped));
    QByteArray frame;
    // Handles every complete frame in the received bytes; the raw frame is filled in only when
    // verbose, for the rx log line.
    while (auto parsed = m_stream.next(verbose ? &frame : nullptr)) {
        const Clock::time_point arrived = Clock::now();
        // The rate the reply goes out at: the one in force before the request (a speed switch
        // takes effect after its reply).
        int lineRate = 0;
        if (parsed->status == q3l::ParseStatus::Ok) {
            if (const auto index = m_simulator.bus.addressee(parsed->request.addressing))
                lineRate = replyLineRate(m_simulator.bus.reader(*index), m_simulator.bus.options());
        }
        // Without a probe the line speed passed is 0.
        const auto answer = m_simulator.bus.handle(*parsed, m_lineSpeed ? m_lineSpeed() : 0);
        if (verbose) {
            bool logPlain = true;
            QString note = statusText(parsed->status);
            if (parsed->status == q3l::ParseStatus::Ok && !answer)
                note = QStringLiteral("no reader at this address");
            else if (answer && !answer->reply)
                note = QStringLiteral("reader %1 stays silent").arg(answer->readerIndex);
            else if (answer)
                note = QStringLiteral("reader %1, command %2 #%3")
                           .arg(answer->readerIndex)
                           .arg(answer->command, 4, 16, QLatin1Char('0'))
                           .arg(answer->sequence);
            if (parsed->status == q3l::ParseStatus::Ok) {
                const q3l::KeySpans keys = m_simulator.bus.keyBytesOf(parsed->request);
                // When the request carries key bytes, the rx line shows them masked in place of
                // the plain hex dump.
                if (!keys.isEmpty()) {
                    logLine(QStringLiteral("%1 rx %2  (%3)")
                                .arg(m_name, q3l::maskedHexText(frame, q3l::requestPayloadOffset(parsed->request.addressing), keys).trimmed(), note));
                    logPlain = false;
                }
            }
            if (logPlain)
                logTraffic(m_name, "rx", frame, note);
        }
        // No reader addressed, or the reader stays silent: nothing to send for this frame.
        if (!answer || !answer->reply)
            continue;
        const FaultSet faults
            = selectFaults(m_simulator.faults, answer->command, answer->sequence, requestedPage(answer->command, parsed->request.payload));
        // Without a dropper the reset flag still reaches shapeReply, which then yields no steps,
        // so the reply is simply not sent. With one, the remaining frames of this call are not
        // handled.
        if (faults.reset && m_drop) {
            if (verbose)
                logLine(QStringLiteral("%1 fault: reset, connection dropped").arg(m_name));
            reset();
            m_drop();
            return;
        }
        if (lineRate > 0) {
            // Request and reply on the wire, 10 bits a byte.
            const qint64 lineBytes = parsed->consumed + answer->reply->size();
            // E.g. a 12-byte request and a 20-byte reply at 9600 give 320 × 10⁹ / 9600 = 33 333
            // 333 ns, so the reply is due about 33.3 ms after arrival.
            const auto wire = std::chrono::nanoseconds(lineBytes * 10 * 1000000000LL / lineRate);
            if (verbose && faults.any())
                logLine(QStringLiteral("%1 fault: %2").arg(m_name, faultText(faults)));
            sendTimed(arrived + wire, faults.any() ? shapeReply(*answer->reply, faults) : Delivery { WriteStep { 0, *answer->reply } });
            continue;
        }
        // Untimed replies count as late by the time between the frame's arrival and now, i.e. how
        // long handling took.
        ++m_simulator.timedReplies;
        m_simulator.lateMsTotal += std::chrono::duration<double, std::milli>(Clock::now() - arrived).count();
        if (!faults.any()) {
            // Fast path: nothing held back, so the reply goes out now.
            if (m_queue.empty() && !m_stepTimer.isActive())
                write(*answer->reply);
            else
                m_queue.push_back(WriteStep { 0, *answer->reply });
            continue;
        }
        if (verbose)
            logLine(QStringLiteral("%1 fault: %2").arg(m_name, faultText(faults)));
        send(shapeReply(*answer->reply, faults));
    }
    // Restarting the timer while bytes are pending, and stopping it when none are, keeps it from
    // clearing a stream that has no unfinished request.
    if (m_stream.pendingBytes() > 0)
        m_staleTimer.start();
    else if (m_staleTimer.isActive())
        m_staleTimer.stop();
}

void Channel::reset()
{
    m_stream.clear();
    m_queue.clear();
    m_timed.clear();
    if (m_lineTimerFd >= 0) {
        // An all-zero itimerspec disarms the timerfd, so no stale wake-up follows the reset.
        const itimerspec off {};
        ::timerfd_settime(m_lineTimerFd, 0, &off, nullptr);
    }
    m_stepTimer.stop();
    m_staleTimer.stop();
}

void Channel::sendTimed(Clock::time_point due, Delivery delivery)
{
    // Replies leave in the order their requests came.
    if (!m_timed.empty() && due < m_timed.back().due)
        due = m_timed.back().due;
    m_timed.push_back(TimedReply { due, std::move(delivery) });
    // Only a reply that becomes the front needs arming; otherwise the timer is already set for an
    // earlier front, and releaseDue re-arms after it.
    if (m_timed.size() == 1)
        armLineTimer();
}

void Channel::armLineTimer()
{
    if (m_timed.empty() || m_lineTimerFd < 0)
        return;
    // The steady_clock time since its epoch is used as an absolute CLOCK_MONOTONIC time. E.g. due
    // at 12.000400150 s wakes at 12.000250150 s: tv_sec 12, tv_nsec 250150.
    const auto since = (m_timed.front().due - kWakeEarly).time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    itimerspec at {};
    at.it_value.tv_sec = seconds.count();
    at.it_value.tv_nsec = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count();
    // A deadline at or before zero becomes 1 ns, an absolute time already past, so the timer fires
    // at once.
    if (at.it_value.tv_sec <= 0 && at.it_value.tv_nsec <= 0) {
        at.it_value.tv_sec = 0;
        at.it_value.tv_nsec = 1; // zero would disarm the timer
    }
    ::timerfd_settime(m_lineTimerFd, TFD_TIMER_ABSTIME, &at, nullptr);
}

void Channel::releaseDue()
{
    while (!m_timed.empty()) {
        Clock::time_point now = Clock::now();
        const Clock::time_point due = m_timed.front().due;
        if (due > now) {
            // More than 300 µs early (twice kWakeEarly) is left for another wake-up; anything
            // closer is waited out in the spin loop below.
            if (due - now > 2 * kWakeEarly)
                break;
            while ((now = Clock::now()) < due) {
            }
        }
        TimedReply head = std::move(m_timed.front());
        m_timed.pop_front();
        ++m_simulator.timedReplies;
        // Lateness is now minus the due time, e.g. a spin that ends 2 µs past due adds 0.002 ms.
        m_simulator.lateMsTotal += std::chrono::duration<double, std::milli>(now - head.due).count();
        send(head.delivery);
    }
    // Arms for the new front once the loop has stopped; with nothing left held, nothing is armed.
    armLineTimer();
}

void Channel::send(const Delivery &delivery)
{
    m_queue.insert(m_queue.end(), delivery.begin(), delivery.end());
    pump();
}

void Channel::pump()
{
    // Only one step waits at a time; while the step timer runs, later steps stay queued behind it.
    while (!m_stepTimer.isActive() && !m_queue.empty()) {
        WriteStep &head = m_queue.front();
        if (head.waitMs > 0) {
            m_stepTimer.start(head.waitMs);
            // The wait is zeroed before returning, so when the timer fires and pump runs again
            // this step is written without waiting a second time.
            head.waitMs = 0;
            return;
        }
        const QByteArray bytes = std::move(head.bytes);
        m_queue.pop_front();
        write(bytes);
    }
}

void Channel::write(const QByteArray &bytes)
{
    if (m_simulator.verbose)
        logTraffic(m_name, "tx", bytes);
    // All outgoing bytes pass through here, so the tx log shows exactly what the writer received.
    m_writer(bytes);
}

} // namespace q3l::sim

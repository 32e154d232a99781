#include "channel.h"

#include <cstdio>
#include <utility>

#include <QStringList>

namespace q3l::sim {
namespace {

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
    if (faults.delayMs > 0)
        names << QStringLiteral("delay=%1").arg(faults.delayMs);
    return names.join(QLatin1Char(' '));
}

} // namespace

void logLine(const QString &text)
{
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
}

void logTraffic(const QString &channel, const char *direction, const QByteArray &bytes, const QString &note)
{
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
    m_stepTimer.setSingleShot(true);
    m_stepTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_stepTimer, &QTimer::timeout, this, &Channel::pump);
    m_staleTimer.setSingleShot(true);
    m_staleTimer.setInterval(kStaleFrameMs);
    connect(&m_staleTimer, &QTimer::timeout, this, [this] {
        if (m_simulator.verbose)
            logLine(QStringLiteral("%1 dropped %2 bytes of an unfinished request").arg(m_name).arg(m_stream.pendingBytes()));
        m_stream.clear();
    });
}

void Channel::receive(const QByteArray &bytes)
{
    const bool verbose = m_simulator.verbose;
    const qint64 dropped = m_stream.droppedAfterGap();
    m_stream.append(bytes, m_clock.elapsed());
    if (verbose && m_stream.droppedAfterGap() > dropped)
        logLine(QStringLiteral("%1 dropped %2 bytes of a request left unfinished before a pause")
                    .arg(m_name)
                    .arg(m_stream.droppedAfterGap() - dropped));
    QByteArray frame;
    while (auto parsed = m_stream.next(verbose ? &frame : nullptr)) {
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
                if (!keys.isEmpty()) {
                    logLine(QStringLiteral("%1 rx %2  (%3)")
                                .arg(m_name, q3l::maskedHexText(frame, q3l::requestPayloadOffset(parsed->request.addressing), keys).trimmed(), note));
                    logPlain = false;
                }
            }
            if (logPlain)
                logTraffic(m_name, "rx", frame, note);
        }
        if (!answer || !answer->reply)
            continue;
        const FaultSet faults = selectFaults(m_simulator.faults, answer->command, answer->sequence);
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
    if (m_stream.pendingBytes() > 0)
        m_staleTimer.start();
    else if (m_staleTimer.isActive())
        m_staleTimer.stop();
}

void Channel::reset()
{
    m_stream.clear();
    m_queue.clear();
    m_stepTimer.stop();
    m_staleTimer.stop();
}

void Channel::send(const Delivery &delivery)
{
    m_queue.insert(m_queue.end(), delivery.begin(), delivery.end());
    pump();
}

void Channel::pump()
{
    while (!m_stepTimer.isActive() && !m_queue.empty()) {
        WriteStep &head = m_queue.front();
        if (head.waitMs > 0) {
            m_stepTimer.start(head.waitMs);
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
    m_writer(bytes);
}

} // namespace q3l::sim

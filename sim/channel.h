#pragma once

// One byte stream to the simulated bus (a TCP connection or the pseudo-terminal): requests
// come in, replies go out in order, shaped by the fault rules.

#include <chrono>
#include <deque>
#include <functional>
#include <vector>

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include "faults.h"
#include "readerlogic.h"
#include "requeststream.h"

class QSocketNotifier;

namespace q3l::sim {

// What all channels share: the bus and the fault rules.
struct Simulator {
    ReaderBus &bus;
    std::vector<FaultRule> faults;
    bool verbose = false;
    // How late replies left: after the time their line rate allows (right after the request
    // without --line-rate).
    double lateMsTotal = 0;
    std::uint64_t timedReplies = 0;
};

class Channel : public QObject
{
    Q_OBJECT
public:
    using Writer = std::function<void(const QByteArray &)>;

    Channel(Simulator &simulator, QString name, Writer writer, QObject *parent = nullptr);
    ~Channel() override;

    // Bytes received from the tool; replies are written at once (or scheduled when a fault
    // delays or splits them).
    void receive(const QByteArray &bytes);
    // Forgets a partly received request and any reply still waiting to be written.
    void reset();
    // Tells the speed the line is set to now (a pseudo-terminal's speed as the tool set it);
    // without a probe the channel has no speed (TCP) and every reader answers.
    void setLineSpeedProbe(std::function<int()> probe) { m_lineSpeed = std::move(probe); }
    // How the transport drops the connection (a reset fault); without one the reply is
    // simply not sent.
    void setDropper(std::function<void()> drop) { m_drop = std::move(drop); }
    const QString &name() const { return m_name; }

    // A partial request left alone this long is dropped, as a reader would after a pause
    // in the middle of a frame.
    static constexpr int kStaleFrameMs = 1000;

private:
    using Clock = std::chrono::steady_clock;
    // The line timer wakes the simulator this much before a reply is due, and the rest is
    // waited out busily: a wake-up is later and less exact than the line it emulates.
    static constexpr std::chrono::microseconds kWakeEarly { 150 };
    // A reply held until the line rate lets it leave.
    struct TimedReply {
        Clock::time_point due;
        Delivery delivery;
    };

    void send(const Delivery &delivery);
    void sendTimed(Clock::time_point due, Delivery delivery);
    void releaseDue();
    void armLineTimer();
    void pump();
    void write(const QByteArray &bytes);

    Simulator &m_simulator;
    QString m_name;
    Writer m_writer;
    std::function<int()> m_lineSpeed;
    std::function<void()> m_drop;
    std::deque<TimedReply> m_timed;
    int m_lineTimerFd = -1;
    QSocketNotifier *m_lineTimer = nullptr;
    RequestStream m_stream;
    QElapsedTimer m_clock; // arrival times of request bytes
    std::deque<WriteStep> m_queue;
    QTimer m_stepTimer;
    QTimer m_staleTimer;
};

// "rx"/"tx" traffic lines on stderr.
void logTraffic(const QString &channel, const char *direction, const QByteArray &bytes, const QString &note = QString());
void logLine(const QString &text);

} // namespace q3l::sim

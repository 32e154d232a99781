#pragma once

// One byte stream to the simulated bus (a TCP connection or the pseudo-terminal): requests
// come in, replies go out in order, shaped by the fault rules.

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

namespace q3l::sim {

// What all channels share: the bus and the fault rules.
struct Simulator {
    ReaderBus &bus;
    std::vector<FaultRule> faults;
    bool verbose = false;
};

class Channel : public QObject
{
    Q_OBJECT
public:
    using Writer = std::function<void(const QByteArray &)>;

    Channel(Simulator &simulator, QString name, Writer writer, QObject *parent = nullptr);

    // Bytes received from the tool; replies are written at once (or scheduled when a fault
    // delays or splits them).
    void receive(const QByteArray &bytes);
    // Forgets a partly received request and any reply still waiting to be written.
    void reset();
    // Tells the speed the line is set to now (a pseudo-terminal's speed as the tool set it);
    // without a probe the channel has no speed (TCP) and every reader answers.
    void setLineSpeedProbe(std::function<int()> probe) { m_lineSpeed = std::move(probe); }
    const QString &name() const { return m_name; }

    // A partial request left alone this long is dropped, as a reader would after a pause
    // in the middle of a frame.
    static constexpr int kStaleFrameMs = 1000;

private:
    void send(const Delivery &delivery);
    void pump();
    void write(const QByteArray &bytes);

    Simulator &m_simulator;
    QString m_name;
    Writer m_writer;
    std::function<int()> m_lineSpeed;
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

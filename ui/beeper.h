#pragma once

#include <QObject>

#include <memory>

class QAudioSink;
class QBuffer;

namespace q3l {

// Plays a sine tone on the default audio output; does nothing when there is no output.
// The last requested tone is kept so that it can be observed without a sound card.
class Beeper : public QObject
{
    Q_OBJECT
public:
    explicit Beeper(QObject *parent = nullptr);
    ~Beeper() override;

    void beep(int frequencyHz, int durationMs);
    int lastFrequency() const { return m_lastFrequency; }
    int beepCount() const { return m_count; }
    // Tests and headless runs switch sound off.
    void setMuted(bool muted) { m_muted = muted; }

signals:
    void beeped(int frequencyHz, int durationMs);

private:
    int m_lastFrequency = 0;
    int m_count = 0;
    bool m_muted = false;
    QAudioSink *m_sink = nullptr;
    QBuffer *m_buffer = nullptr;
};

} // namespace q3l

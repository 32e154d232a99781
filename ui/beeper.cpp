/*
 * Records each requested tone and announces it through beeped before any sound is attempted, so
 * the counters and observers see it even when muted or without an output device. When sound is
 * possible, it synthesises 16-bit mono PCM at 22050 Hz into a buffer owned by this object and
 * streams it through a new audio sink, which replaces the sink and buffer of the previous tone.
 */
#include "beeper.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include <cmath>

namespace q3l {

Beeper::Beeper(QObject *parent)
    : QObject(parent)
{ }

Beeper::~Beeper()
{
    if (m_sink)
        m_sink->stop();
}

void Beeper::beep(int frequencyHz, int durationMs)
{
    // Recorded and signalled before the mute and device checks, so tests see every request even
    // when nothing is played.
    m_lastFrequency = frequencyHz;
    ++m_count;
    emit beeped(frequencyHz, durationMs);
    if (m_muted)
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // A device that cannot take this fixed format stays silent; no other format is tried.
    if (!device.isFormatSupported(format))
        return;

    // Example: 150 ms gives 22050 * 150 / 1000 = 3307 samples, at two bytes each.
    const int samples = format.sampleRate() * durationMs / 1000;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<qint16 *>(pcm.data());
    const double step = 2.0 * M_PI * frequencyHz / format.sampleRate();
    for (int i = 0; i < samples; ++i) {
        // Short fade in and out so the tone does not click.
        const double edge = std::min({ 1.0, i / 200.0, (samples - i) / 200.0 });
        // The edge factor ramps linearly over the first and last 200 samples, about 9 ms each;
        // 12000 keeps the peak well below the Int16 limit of 32767.
        out[i] = static_cast<qint16>(std::sin(step * i) * 12000.0 * edge);
    }
    // The previous tone is stopped before it is replaced; deleteLater frees its sink and buffer
    // once control returns to the event loop.
    if (m_sink) {
        m_sink->stop();
        m_sink->deleteLater();
        m_buffer->deleteLater();
    }
    m_buffer = new QBuffer(this);
    m_buffer->setData(pcm);
    m_buffer->open(QIODevice::ReadOnly);
    m_sink = new QAudioSink(device, format, this);
    m_sink->start(m_buffer);
}

} // namespace q3l

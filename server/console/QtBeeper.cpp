/*
 * Synthesizes the tones into 16-bit mono PCM at 22050 Hz and plays the result through a new audio
 * sink on the default output. Nothing plays when there is no output device or the device refuses
 * that format. Tones are rendered back to back into one buffer, so a sequence plays as a single
 * signal.
 */
#include "console/QtBeeper.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QtMath>

namespace zk {
namespace {

constexpr int kSampleRate = 22050;

QByteArray render(const QVector<Tone>& tones) {
    QByteArray pcm;
    for (const Tone& tone : tones) {
        // A 200 ms tone gives 22050 * 200 / 1000 = 4410 samples. Integer division drops any
        // fractional sample.
        const int samples = kSampleRate * tone.durationMs / 1000;
        for (int i = 0; i < samples; ++i) {
            // A frequency of zero or less renders silence for the tone's duration, which serves as
            // a pause between tones. The 0.4 amplitude keeps peaks near 13107 of the full 32767.
            const double v = tone.frequencyHz > 0
                                 ? 0.4 * qSin(2 * M_PI * tone.frequencyHz * i / kSampleRate)
                                 : 0.0;
            const qint16 sample = qint16(v * 32767);
            pcm.append(reinterpret_cast<const char*>(&sample), sizeof sample);
        }
    }
    return pcm;
}

}  // namespace

void QtBeeper::play(const QVector<Tone>& tones) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        return;
    }
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        return;
    }
    // Each signal owns its sink and buffer and frees them when it has played, so several
    // signals may sound at once.
    auto* sink = new QAudioSink(device, format, this);
    // The buffer is a child of the sink, so deleting the sink also frees the buffer.
    auto* buffer = new QBuffer(sink);
    buffer->setData(render(tones));
    buffer->open(QIODevice::ReadOnly);
    // The sink is used as the connection's context, so the connection ends when the sink is
    // deleted.
    connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State state) {
        if (state == QAudio::IdleState || state == QAudio::StoppedState) {
            sink->deleteLater();
        }
    });
    sink->start(buffer);
}

}  // namespace zk

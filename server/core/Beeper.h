#pragma once

#include <QVector>

namespace zk {

struct Tone {
    int frequencyHz;  // 0: silence
    int durationMs;
};

// Plays a short sequence of tones without blocking the caller.
class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void play(const QVector<Tone>& tones) = 0;
};

enum SignalMode { kSignalNegativeBalance = 1, kSignalLostLink = 2 };

// The tones of a signal mode; empty for an unknown mode.
QVector<Tone> signalTones(int mode);
void PlaySignal(Beeper& beeper, int mode);

}  // namespace zk

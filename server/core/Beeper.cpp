/*
 * Maps a signal mode to a list of tones and hands the list to a Beeper only when it is not empty.
 */
#include "core/Beeper.h"

namespace zk {

QVector<Tone> signalTones(int mode) {
    switch (mode) {
        case kSignalNegativeBalance: {
            QVector<Tone> tones;
            // Two groups of three 30 ms beeps at 1700 Hz with 50 ms gaps: 190 ms per group, a 200
            // ms pause between the groups, 11 tones and 580 ms in all.
            for (int group = 0; group < 2; ++group) {
                for (int beep = 0; beep < 3; ++beep) {
                    tones.append({1700, 30});
                    if (beep < 2) {
                        tones.append({0, 50});
                    }
                }
                if (group == 0) {
                    tones.append({0, 200});
                }
            }
            return tones;
        }
        case kSignalLostLink:
            return {{900, 50}, {0, 200}, {900, 50}};
        default:
            return {};
    }
}

void PlaySignal(Beeper& beeper, int mode) {
    const QVector<Tone> tones = signalTones(mode);
    // An unknown mode yields no tones, so the beeper is never called for it.
    if (!tones.isEmpty()) {
        beeper.play(tones);
    }
}

}  // namespace zk

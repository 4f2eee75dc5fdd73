#pragma once

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace zk::bench {

// The median and the worst of a benchmark's samples.
struct Spread {
    double median = 0;
    double worst = 0;
};

inline Spread spreadOf(std::vector<double> samples) {
    if (samples.empty()) {
        return {};
    }
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.back()};
}

// Turns the event loop for `ms`, idle between events as a window's thread is.
inline void idleFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace zk::bench

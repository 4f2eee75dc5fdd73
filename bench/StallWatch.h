#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace zk::bench {

// Watches the thread it lives on: a timer due every millisecond notes the longest time the
// thread did not get round to it.
class StallWatch {
public:
    StallWatch() {
        heartbeat_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heartbeat_, &QTimer::timeout, &heartbeat_, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        clock_.start();
        last_ = clock_.nsecsElapsed();
        heartbeat_.start(1);
    }

    double longestMs() const { return double(longest_) / 1e6; }

private:
    QElapsedTimer clock_;
    QTimer heartbeat_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

}  // namespace zk::bench

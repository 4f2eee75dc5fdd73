#pragma once

#include <QtGlobal>

#include <algorithm>

namespace zk {

// How fast one computer may open relayed connections: a bucket that holds `burst` of them and
// refills at `perSecond`. Each relayed connection costs the relay a connection of its own to the
// outside, so a computer that opens and drops them as fast as it can would take the relay's time
// from every other computer. Times are milliseconds of a steady clock; used on one thread.
class ConnectionPace {
public:
    bool take(qint64 nowMs, int perSecond, int burst) {
        if (lastMs_ < 0) {
            tokens_ = burst;
            lastMs_ = nowMs;
        }
        if (nowMs > lastMs_) {
            tokens_ = std::min<double>(burst, tokens_ + double(nowMs - lastMs_) * perSecond / 1000);
            lastMs_ = nowMs;
        }
        if (tokens_ < 1) {
            return false;
        }
        tokens_ -= 1;
        return true;
    }

private:
    double tokens_ = 0;
    qint64 lastMs_ = -1;
};

}  // namespace zk

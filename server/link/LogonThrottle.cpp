/*
 * Admits a password check only when the computer has none running and both its own and the club's
 * checks of the last minute are under their limits.
 */
#include "link/LogonThrottle.h"

namespace zk {

void LogonThrottle::forgetOlderThan(std::deque<qint64>& times, qint64 since) {
    while (!times.empty() && times.front() <= since) {
        times.pop_front();
    }
}

LogonThrottle::Verdict LogonThrottle::admit(int computerId, qint64 nowMs) {
    const qint64 since = nowMs - kWindowMs;
    // A missing entry yields since, which is not above it, so neither it nor an entry a minute old
    // blocks.
    if (inProgress_.value(computerId, since) > since) {
        return Verdict::InProgress;
    }
    std::deque<qint64>& mine = perComputer_[computerId];
    forgetOlderThan(mine, since);
    forgetOlderThan(overall_, since);
    if (int(mine.size()) >= kPerComputerPerMinute || int(overall_.size()) >= kOverallPerMinute) {
        return Verdict::OverLimit;
    }
    mine.push_back(nowMs);
    overall_.push_back(nowMs);
    inProgress_.insert(computerId, nowMs);
    return Verdict::Check;
}

void LogonThrottle::finished(int computerId) {
    inProgress_.remove(computerId);
}

}  // namespace zk

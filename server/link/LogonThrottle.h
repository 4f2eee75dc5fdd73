#pragma once

#include <QHash>

#include <deque>

namespace zk {

// Decides which customer logons may have their password checked. A check costs tens of
// milliseconds and 64 MiB, and anything that sends from a club computer's address can ask for
// one: each computer gets one check at a time and a few a minute, and the whole club a bounded
// number a minute. Times are milliseconds of a steady clock.
class LogonThrottle {
public:
    static constexpr int kPerComputerPerMinute = 10;
    static constexpr int kOverallPerMinute = 60;
    static constexpr qint64 kWindowMs = 60000;

    enum class Verdict { Check, InProgress, OverLimit };

    // On Check the attempt is counted and the computer has a check in progress until `finished`,
    // or for a minute at most: a check whose answer never comes (dropped at a log-off) does not
    // keep the computer waiting.
    Verdict admit(int computerId, qint64 nowMs);
    void finished(int computerId);

private:
    static void forgetOlderThan(std::deque<qint64>& times, qint64 since);

    QHash<int, qint64> inProgress_;  // since when
    QHash<int, std::deque<qint64>> perComputer_;
    std::deque<qint64> overall_;
};

}  // namespace zk

#pragma once

#include <QHash>
#include <QString>

#include <deque>

namespace zk {

// How much of each kind of datagram a club computer may send in a minute. Anything on a club
// computer can send from its address as fast as the network carries, and each datagram costs the
// desk's window thread work, rows or events: what goes beyond its kind's limit is dropped and
// counted. Times are milliseconds of the desk's clock.
class DatagramLimits {
public:
    static constexpr qint64 kWindowMs = 60000;

    // The kinds that are limited apart; every name the desk does not know is one kind.
    enum class Kind { Ping, Restarting, ExtendedInfo, Hardware, Tasks, Info, Logon, Other };
    static Kind kindOf(const QString& name);  // the name without "v01."
    static int perMinute(Kind kind);

    // True when the computer may send one more of this kind now; counts it.
    bool admit(int computerId, const QString& name, qint64 nowMs);
    qint64 dropped() const { return dropped_; }

private:
    QHash<qint64, std::deque<qint64>> sent_;  // by computer and kind
    qint64 dropped_ = 0;
};

}  // namespace zk

#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include "traffic/ConnectionPace.h"

#include <atomic>
#include <deque>

namespace zk {

// One club computer as the relay sees it. The relay's thread adds to the counters while the
// window's thread takes them, so every field is atomic; an entry never moves or goes away while
// its table lives, so a connection may keep a pointer to it.
struct TIPInfo {
    explicit TIPInfo(QString address) : ip(std::move(address)) {}

    const QString ip;
    std::atomic<bool> allowed{false};
    // Bytes the outside sent to the computer since the last take: what its session is charged.
    std::atomic<quint64> bytesIn{0};
    // Bytes the computer sent out: counted, never charged.
    std::atomic<quint64> bytesOut{0};
    // Relayed connections of the computer that are open now.
    std::atomic<int> connections{0};
    // How fast it opened them; only the relay's thread touches it.
    ConnectionPace pace;
};

// The computers the relay knows, by the exact text of their addresses. An address the table
// does not hold is never allowed.
class TIPInfoList {
public:
    // Adds the address, not allowed and with empty counters, unless it is there already.
    void AddIP(const QString& ip);
    bool HasIP(const QString& ip) const;
    // The entry of the address, or nullptr. Stays valid until Clear.
    TIPInfo* find(const QString& ip) const;
    void AllowIP(const QString& ip);
    void BlockIP(const QString& ip);
    // The bytes sent to the address since the last take, and 0 from now on.
    quint64 TakeTraffic(const QString& ip);
    void ResetTraffic(const QString& ip);
    // Only while no connection holds an entry.
    void Clear();

private:
    mutable QMutex mutex_;
    std::deque<TIPInfo> entries_;
    QHash<QString, TIPInfo*> byIp_;
};

}  // namespace zk

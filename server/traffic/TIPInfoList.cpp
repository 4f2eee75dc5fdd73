/*
 * Keeps one TIPInfo per address in a deque, whose elements stay in place as entries are appended,
 * plus a hash from address to entry. The mutex guards only the deque and the hash; flags and
 * counters are changed through returned pointers outside the lock, which their atomics allow.
 */
#include "traffic/TIPInfoList.h"

namespace zk {

void TIPInfoList::AddIP(const QString& ip) {
    const QMutexLocker lock(&mutex_);
    if (!byIp_.contains(ip)) {
        byIp_.insert(ip, &entries_.emplace_back(ip));
    }
}

bool TIPInfoList::HasIP(const QString& ip) const {
    return find(ip) != nullptr;
}

TIPInfo* TIPInfoList::find(const QString& ip) const {
    const QMutexLocker lock(&mutex_);
    return byIp_.value(ip, nullptr);
}

void TIPInfoList::AllowIP(const QString& ip) {
    if (TIPInfo* info = find(ip)) {
        info->allowed = true;
    }
}

void TIPInfoList::BlockIP(const QString& ip) {
    if (TIPInfo* info = find(ip)) {
        info->allowed = false;
    }
}

quint64 TIPInfoList::TakeTraffic(const QString& ip) {
    TIPInfo* info = find(ip);
    // exchange reads and zeroes the counter in one step, so bytes the relay adds meanwhile are
    // kept for the next take.
    return info ? info->bytesIn.exchange(0) : 0;
}

void TIPInfoList::ResetTraffic(const QString& ip) {
    if (TIPInfo* info = find(ip)) {
        info->bytesIn = 0;
        info->bytesOut = 0;
    }
}

void TIPInfoList::Clear() {
    const QMutexLocker lock(&mutex_);
    byIp_.clear();
    entries_.clear();
}

}  // namespace zk

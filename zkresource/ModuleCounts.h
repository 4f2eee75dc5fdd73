#pragma once

#include "zkresource/ComTypes.h"

#include <atomic>

namespace zk::com {

// What keeps the module loaded: living objects and locks on its class objects (LockServer and
// references handed out to class factories). Objects in different threads may change them at
// the same time.
class ModuleCounts {
public:
    static void objectCreated() { objects_.fetch_add(1, std::memory_order_relaxed); }
    static void objectDestroyed() { objects_.fetch_sub(1, std::memory_order_acq_rel); }
    static void lock() { locks_.fetch_add(1, std::memory_order_relaxed); }
    // An unlock without a lock is ignored rather than driving the count below zero.
    static void unlock() {
        long current = locks_.load(std::memory_order_relaxed);
        while (current > 0 &&
               !locks_.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel)) {
        }
    }
    static bool idle() {
        return objects_.load(std::memory_order_acquire) == 0 &&
               locks_.load(std::memory_order_acquire) == 0;
    }
    static long objects() { return objects_.load(std::memory_order_acquire); }
    static long locks() { return locks_.load(std::memory_order_acquire); }

private:
    static inline std::atomic<long> objects_{0};
    static inline std::atomic<long> locks_{0};
};

}  // namespace zk::com

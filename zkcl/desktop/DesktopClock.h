#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>

namespace zk::cl {

// Milliseconds of a clock that never goes back, on which the clearing of the desktop counts its
// waits: the server setting the computer's clock moves none of them. Tests give their own.
using DesktopClock = std::function<qint64()>;

inline qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace zk::cl

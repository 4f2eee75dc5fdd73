#pragma once

#include <QString>

namespace zk::cl {

// Where the system's own description is read from. Tests point these at a made-up tree.
struct SystemRoots {
    QString proc = QStringLiteral("/proc");
    QString sys = QStringLiteral("/sys");
    QString osRelease = QStringLiteral("/etc/os-release");
};

}  // namespace zk::cl

#pragma once

#include <QString>

namespace zk::cl {

// The system's name and version as the os-release file at `path` gives them: its PRETTY_NAME,
// else NAME and VERSION, else just "Linux" (a missing or unreadable file included).
QString osDisplayName(const QString& path);

}  // namespace zk::cl

#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

namespace zk::install {

inline constexpr int kScriptKeySize = 32;

// The key that the script cipher uses when the environment names no other one.
QByteArray builtInScriptKey();

// ZK_SCRIPT_KEY (64 hex digits) or ZK_SCRIPT_KEY_FILE (a file of 32 raw bytes or 64 hex digits),
// else the built-in key. Throws InstallError when a setting is malformed, because a wrong key
// would only show up later as garbage SQL.
QByteArray scriptKeyFromEnvironment(const QProcessEnvironment& environment);

}  // namespace zk::install

#pragma once

#include <QProcessEnvironment>
#include <QStringList>

namespace zk::install {

// The whole run of zkinstall: arguments as the system passed them, messages to stderr.
// Returns the exit code: 0 done, 1 failed, 2 wrong call.
int runInstall(const QStringList& arguments, const QProcessEnvironment& environment);

}  // namespace zk::install

#pragma once

#include <QString>

namespace zk::cl {

// Sends every log line, stamped with the time, to standard error and to the client's log file.
// The file's folder is made when missing; a file that cannot be written leaves standard error.
void startClientLog(const QString& path);

}  // namespace zk::cl

#pragma once

#include <QString>
#include <functional>

namespace zk::install {

class DatabaseConnection;
class ScriptReader;

using ProgressReport = std::function<void(const QString&)>;

// Sends the script to the server batch by batch. No transaction wraps the run: batches that
// succeeded before a failing one stay in effect, so a script must be written to be run again.
// Throws InstallError naming the failing batch. progress, when set, hears of every batch.
void runScript(ScriptReader& reader, DatabaseConnection& connection,
               const ProgressReport& progress = {});

}  // namespace zk::install

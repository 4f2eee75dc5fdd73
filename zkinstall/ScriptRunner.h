#pragma once

#include "zkinstall/BatchCollector.h"

#include <QList>
#include <QString>
#include <functional>

namespace zk {
class DbConnection;
}

namespace zk::install {

using ProgressReport = std::function<void(const QString&)>;

// Sends batches to the server one by one, counting them across calls for the progress report.
class BatchRunner {
public:
    BatchRunner(DbConnection& connection, ProgressReport progress)
        : connection_(connection), progress_(std::move(progress)) {}

    // Throws InstallError naming the failing batch; the batches before it stay run.
    void run(const QList<ScriptBatch>& batches);
    void report(const QString& message) const;

private:
    DbConnection& connection_;
    ProgressReport progress_;
    int batchCount_ = 0;
};

}  // namespace zk::install

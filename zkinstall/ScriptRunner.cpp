#include "ScriptRunner.h"

#include "BatchCollector.h"
#include "DatabaseConnection.h"
#include "DatabaseError.h"
#include "ScriptReader.h"

namespace zk::install {
namespace {

QString failureText(const ScriptBatch& batch, const CommandFailed& failure) {
    return QStringLiteral("The batch of script lines %1 to %2 failed:\n%3\nIts first line: %4")
        .arg(batch.firstLineNumber)
        .arg(batch.goLineNumber)
        .arg(failure.message(), QString::fromUtf8(batch.firstLine.trimmed()));
}

}  // namespace

void runScript(ScriptReader& reader, DatabaseConnection& connection,
               const ProgressReport& progress) {
    BatchCollector collector;
    int batchCount = 0;
    while (const std::optional<QByteArray> line = reader.nextLine()) {
        const std::optional<ScriptBatch> batch = collector.take(*line, reader.lineNumber());
        if (!batch) {
            continue;
        }
        try {
            connection.execute(batch->text);
        } catch (const CommandFailed& failure) {
            throw InstallError(failureText(*batch, failure));
        }
        ++batchCount;
        if (progress) {
            progress(QStringLiteral("Batch %1 (script lines %2 to %3) done.")
                         .arg(batchCount)
                         .arg(batch->firstLineNumber)
                         .arg(batch->goLineNumber));
        }
    }
    if (progress && collector.hasUnfinishedBatch()) {
        progress(QStringLiteral("Lines after the last GO were not run."));
    }
}

}  // namespace zk::install

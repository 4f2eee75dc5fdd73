/*
 * Sends parsed batches over a DbConnection one at a time. A database error becomes an InstallError
 * that names the batch's line range and first line. Each finished batch is reported through the
 * optional progress callback.
 */
#include "zkinstall/ScriptRunner.h"

#include "db/DbConnection.h"
#include "zkinstall/InstallError.h"

namespace zk::install {
namespace {

// The detail gets a line of its own only when the server gave one.
QString failureText(const ScriptBatch& batch, const DbError& failure) {
    QString error = failure.sqlState() + QStringLiteral(": ") + failure.message();
    if (!failure.detail().isEmpty()) {
        error += u'\n' + failure.detail();
    }
    return QStringLiteral("The batch of script lines %1 to %2 failed:\n%3\nIts first line: %4")
        .arg(batch.firstLineNumber)
        .arg(batch.goLineNumber)
        .arg(error, QString::fromUtf8(batch.firstLine.trimmed()));
}

}  // namespace

void BatchRunner::run(const QList<ScriptBatch>& batches) {
    for (const ScriptBatch& batch : batches) {
        try {
            // On a DbError the loop stops before batchCount_ grows, so the count and the reports
            // cover completed batches only.
            connection_.execute(batch.text);
        } catch (const DbError& failure) {
            throw InstallError(failureText(batch, failure));
        }
        ++batchCount_;
        report(QStringLiteral("Batch %1 (script lines %2 to %3) done.")
                   .arg(batchCount_)
                   .arg(batch.firstLineNumber)
                   .arg(batch.goLineNumber));
    }
}

void BatchRunner::report(const QString& message) const {
    // An empty callback makes reporting do nothing.
    if (progress_) {
        progress_(message);
    }
}

}  // namespace zk::install

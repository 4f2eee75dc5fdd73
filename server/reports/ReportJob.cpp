/*
 * Runs one report: it opens its own database connection, writes the style sheet, streams each
 * section's query into a ReportDocument that feeds a ReportPage, and lastly has the page written.
 * Cancelling relies on a flag that is checked between sections and every 2000 rows, together with
 * a database canceller kept under a lock so that cancel() from another thread can stop a running
 * query.
 */
#include "reports/ReportJob.h"

#include <QMutexLocker>
#include <QSaveFile>

namespace zk {

// Passes the rows on to the document and looks after progress and cancelling between them.
class ReportJob::Sink : public DbRowSink {
public:
    Sink(ReportJob& job, ReportDocument& document, int sectionsDone)
        : job_(job), document_(document), sectionsDone_(sectionsDone) {}

    void columns(const QVector<DbColumn>& columns) override { document_.columns(columns); }
    void row(const DbRowView& row) override {
        document_.row(row);
        // The count is for the whole document, not this section: with 1500 rows in the first
        // section, the next check falls on the second section's 500th row.
        if (document_.rowsWritten() % kRowsPerProgress == 0) {
            job_.throwIfCancelled();
            Q_EMIT job_.progressed(sectionsDone_, document_.rowsWritten());
        }
    }

private:
    static constexpr qint64 kRowsPerProgress = 2000;
    ReportJob& job_;
    ReportDocument& document_;
    int sectionsDone_;
};

ReportJob::ReportJob(DbParameters connection, ReportRequest request, ReportFiles files,
                     int statementTimeoutMs, const QLocale& locale)
    : connection_(std::move(connection)),
      request_(std::move(request)),
      files_(std::move(files)),
      sections_(reportSections(request_)),
      statementTimeoutMs_(statementTimeoutMs),
      locale_(locale) {}

ReportJob::~ReportJob() = default;

void ReportJob::run() {
    files_.makeFolder();
    // A report that fails must not leave the last one's page looking like its own.
    files_.remove();
    DbConnection connection;
    connection.openWith(connection_);
    {
        // Stored under the lock because cancel() may read it from another thread.
        QMutexLocker lock(&cancellerLock_);
        canceller_ = connection.canceller();
    }
    try {
        writeFileWhole(files_.styleSheet, request_.styleSheet);
        // The page is drawn while the rows arrive, so a broken style sheet is found at once.
        ReportPage page(files_, request_.chartTexts);
        writeDocument(connection, page);
        throwIfCancelled();
        page.finish();
    } catch (const DbError&) {
        // Any DbError after cancel() becomes ReportCancelled; other database errors pass on
        // unchanged.
        throwIfCancelled();
        throw;
    }
}

void ReportJob::writeDocument(DbConnection& connection, ReportPage& page) {
    // The old document is replaced only on commit, and an exception leaves the file uncommitted.
    QSaveFile file(files_.document);
    if (!file.open(QIODevice::WriteOnly)) {
        throw ReportError(files_.document + QStringLiteral(": ") + file.errorString());
    }
    ReportDocument document(file, request_.heading, locale_, &page);
    for (int done = 0; done < sections_.size(); ++done) {
        throwIfCancelled();
        const ReportSection& section = sections_[done];
        document.beginSection(section.tag);
        Sink sink(*this, document, done);
        connection.streamWithin(statementTimeoutMs_, section.call.statement(),
                                section.call.boundValues(), sink);
        document.endSection();
        Q_EMIT progressed(done + 1, document.rowsWritten());
    }
    document.finish();
    if (!file.commit()) {
        throw ReportError(files_.document + QStringLiteral(": ") + file.errorString());
    }
}

void ReportJob::cancel() {
    // The flag is set before the lock is taken, so a cancel that comes before the canceller exists
    // still stops the job at its next check.
    cancelled_ = true;
    QMutexLocker lock(&cancellerLock_);
    if (canceller_) {
        canceller_->cancel();
    }
}

void ReportJob::throwIfCancelled() const {
    if (cancelled_) {
        throw ReportCancelled();
    }
}

}  // namespace zk

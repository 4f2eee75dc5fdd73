#pragma once

#include "db/DbConnection.h"
#include "reports/ReportPage.h"
#include "reports/ReportRequest.h"

#include <QLocale>
#include <QMutex>
#include <QObject>
#include <atomic>
#include <memory>

namespace zk {

// The operator stopped the report before it was made.
class ReportCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "the report was cancelled"; }
};

// Makes one period report on a connection of its own, so that the desk goes on while it reads:
// the style sheet, the document written while its rows arrive, and the page made of both. Only
// a complete page is ever left in the folder.
class ReportJob : public QObject {
    Q_OBJECT
public:
    ReportJob(DbParameters connection, ReportRequest request, ReportFiles files,
              int statementTimeoutMs, const QLocale& locale);
    ~ReportJob() override;

    // Runs the whole report; meant for a worker thread. Throws DbError, ReportError, or
    // ReportCancelled after cancel().
    void run();
    // Stops a running report as soon as it can; from any thread.
    void cancel();

    const ReportFiles& files() const { return files_; }
    int sectionCount() const { return int(sections_.size()); }

Q_SIGNALS:
    // From the worker thread, now and then: sections done and rows written so far.
    void progressed(int sectionsDone, qint64 rowsWritten);

private:
    class Sink;
    void writeDocument(DbConnection& connection, ReportPage& page);
    void throwIfCancelled() const;

    DbParameters connection_;
    ReportRequest request_;
    ReportFiles files_;
    QVector<ReportSection> sections_;
    int statementTimeoutMs_;
    QLocale locale_;
    std::atomic<bool> cancelled_{false};
    QMutex cancellerLock_;
    std::unique_ptr<DbCanceller> canceller_;
};

}  // namespace zk

#pragma once

#include "reports/ReportJob.h"

#include <QObject>

#include <exception>
#include <memory>

class QThread;

namespace zk {

// One period report made on a thread of its own, so that the window stays answering: it reports
// its progress, can be cancelled, and says when it ended how it ended.
class ReportRun : public QObject {
    Q_OBJECT
public:
    ReportRun(std::unique_ptr<ReportJob> job, QObject* parent = nullptr);
    // A report still running is cancelled and waited for.
    ~ReportRun() override;

    int sectionCount() const { return job_->sectionCount(); }
    const ReportFiles& files() const { return job_->files(); }
    void start();
    // Stops the report as soon as it can; ended() follows.
    void cancel();
    bool running() const { return worker_ != nullptr; }
    // After ended(): nothing when the page was written, else what stopped it (ReportCancelled,
    // ReportError, DbError ...).
    std::exception_ptr failure() const { return failure_; }

Q_SIGNALS:
    void progressed(int sectionsDone);
    // On the thread that started the run.
    void ended();

private:
    std::unique_ptr<ReportJob> job_;
    QThread* worker_ = nullptr;
    std::exception_ptr failure_;
};

}  // namespace zk

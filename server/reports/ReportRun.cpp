/*
 * Runs one ReportJob on a QThread made anew at each start. Whatever the job throws is kept as
 * failure_, and the thread's finished signal, handled on the run's own thread, drops worker_ and
 * emits ended.
 */
#include "reports/ReportRun.h"

#include <QThread>

namespace zk {

ReportRun::ReportRun(std::unique_ptr<ReportJob> job, QObject* parent)
    : QObject(parent), job_(std::move(job)) {
    // The job's second progress value is dropped.
    connect(job_.get(), &ReportJob::progressed, this,
            [this](int sectionsDone, qint64) { Q_EMIT progressed(sectionsDone); });
}

ReportRun::~ReportRun() {
    if (worker_) {
        job_->cancel();
        worker_->wait();
    }
}

void ReportRun::start() {
    failure_ = nullptr;
    worker_ = QThread::create([this] {
        try {
            job_->run();
        } catch (...) {
            failure_ = std::current_exception();
        }
    });
    connect(worker_, &QThread::finished, this, [this] {
        worker_->deleteLater();
        worker_ = nullptr;
        Q_EMIT ended();
    });
    worker_->start();
}

void ReportRun::cancel() {
    job_->cancel();
}

}  // namespace zk

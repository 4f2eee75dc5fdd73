/*
 * Serves logind and systemd manager methods from objects that live on a worker thread and answer
 * on a named connection to a private bus, recording every call in one shared CallLog. StartUnit
 * answers each unit as set through answer(): with an error, or with a job path whose end comes
 * later as a JobRemoved signal. That end comes at once with a fixed result, after a command has
 * run, or when the test calls endJob. StandInSystem owns the bus, the thread and both objects, and
 * the constructor moves the objects to the thread before registering them, so their calls are
 * handled there.
 */
#include "zkcl/desktop/StandInSystem.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QProcess>

#include <atomic>

using namespace Qt::StringLiterals;

namespace zk::cl::test {
namespace {

const QString kSystemdPath = u"/org/freedesktop/systemd1"_s;
const QString kSystemdManager = u"org.freedesktop.systemd1.Manager"_s;

}  // namespace

void CallLog::record(const QString& call) {
    // The lock is needed because calls are recorded on the worker thread while the test reads them
    // from its own.
    QMutexLocker lock(&mutex_);
    calls_ << call;
}

QStringList CallLog::calls() const {
    QMutexLocker lock(&mutex_);
    // A copy is returned, so the caller can walk it without holding the lock.
    return calls_;
}

void StandInLogind::TerminateUser(uint uid) {
    log_.record(u"TerminateUser(%1)"_s.arg(uid));
}

void StandInSystemd::answer(const QString& unit, const Answer& answer) {
    QMutexLocker lock(&mutex_);
    answers_.insert(unit, answer);
}

QString StandInSystemd::commandOutput() const {
    QMutexLocker lock(&mutex_);
    return output_;
}

QDBusObjectPath StandInSystemd::StartUnit(const QString& name, const QString&) {
    log_.record(u"StartUnit(%1)"_s.arg(name));
    // A unit with no answer set gets this default: no refusal, result "done" and no command, so
    // its job ends done.
    Answer answer{{}, u"done"_s, {}};
    {
        QMutexLocker lock(&mutex_);
        answer = answers_.value(name, answer);
    }
    // Through QDBusContext the error becomes the reply, and the value returned here is not sent.
    if (!answer.refusal.isEmpty()) {
        sendErrorReply(QDBusError::AccessDenied, answer.refusal);
        return {};
    }
    // After the answer, as with systemd: a job ends later than it is given.
    if (!answer.command.isEmpty()) {
        // Queued, so JobRemoved goes out after the reply that carries the job's path. A command
        // takes precedence over a result when both are set.
        QMetaObject::invokeMethod(
            this, [this, name, answer] { run(name, answer.command); }, Qt::QueuedConnection);
    } else if (!answer.result.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this, name, answer] { endJob(name, answer.result); }, Qt::QueuedConnection);
    }
    // Job numbers count up from 1 for each object.
    return QDBusObjectPath(kSystemdPath + u"/job/%1"_s.arg(++jobs_));
}

void StandInSystemd::endJob(const QString& unit, const QString& result) {
    QDBusMessage removed =
        QDBusMessage::createSignal(kSystemdPath, kSystemdManager, u"JobRemoved"_s);
    // JobRemoved always carries id 0 and the path job/0, so a listener can tell jobs apart only by
    // the unit's name.
    removed << 0u << QDBusObjectPath(kSystemdPath + u"/job/0"_s) << unit << result;
    // QDBusConnection(name) finds the connection StandInSystem opened under that name, which lets
    // this run from the test's thread as well.
    QDBusConnection(connection_).send(removed);
}

void StandInSystemd::run(const QString& unit, const QStringList& command) {
    // With this as parent, the process lives on the worker thread; it is deleted with deleteLater
    // once its end has been reported.
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::MergedChannels);
    const auto ended = [this, process, unit](bool done) {
        {
            QMutexLocker lock(&mutex_);
            // output_ holds only the last command's output, followed by the process's error
            // string.
            output_ = QString::fromLocal8Bit(process->readAll()) + process->errorString();
        }
        endJob(unit, done ? u"done"_s : u"failed"_s);
        process->deleteLater();
    };
    // Only a normal exit with code 0 counts as done; a crash or a non-zero code means failed.
    connect(process, &QProcess::finished, this, [process, ended] {
        ended(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0);
    });
    // A process that failed to start never emits finished, so its job ends here.
    connect(process, &QProcess::errorOccurred, this, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            ended(false);
        }
    });
    // The command must not be empty: its first item is the program.
    process->start(command.first(), command.mid(1));
}

StandInSystem::StandInSystem() {
    if (!bus_.error().isEmpty()) {
        error_ = bus_.error();
        return;
    }
    static std::atomic<int> serial = 0;
    connection_ = u"stand-in-system-%1"_s.arg(++serial);
    logind_ = std::make_unique<StandInLogind>(log);
    systemd_ = std::make_unique<StandInSystemd>(log, connection_);
    // Both objects move before the thread starts and before registration, so every incoming call
    // is delivered on thread_.
    logind_->moveToThread(&thread_);
    systemd_->moveToThread(&thread_);
    thread_.start();
    // When registration fails only error_ is set; the thread keeps running until the destructor
    // stops it.
    QDBusConnection services = QDBusConnection::connectToBus(bus_.address(), connection_);
    if (!services.registerObject(u"/org/freedesktop/login1"_s, logind_.get(),
                                 QDBusConnection::ExportAllSlots) ||
        !services.registerObject(kSystemdPath, systemd_.get(), QDBusConnection::ExportAllSlots) ||
        !services.registerService(u"org.freedesktop.login1"_s) ||
        !services.registerService(u"org.freedesktop.systemd1"_s)) {
        error_ = u"the stand-ins did not start: "_s + services.lastError().message();
    }
}

StandInSystem::~StandInSystem() {
    // connection_ is empty only when the bus failed before any connection was made.
    if (!connection_.isEmpty()) {
        QDBusConnection::disconnectFromBus(connection_);
    }
    // The thread is stopped after the disconnect; the members are destroyed after this body in
    // reverse order, so both objects go before the thread object, and the bus stops last.
    thread_.quit();
    thread_.wait();
}

}  // namespace zk::cl::test

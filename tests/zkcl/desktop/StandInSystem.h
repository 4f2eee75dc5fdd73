#pragma once

#include "zkcl/desktop/PrivateBus.h"

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <memory>

namespace zk::cl::test {

// What the stand-ins were asked, in the order they were asked, whatever the thread.
class CallLog {
public:
    void record(const QString& call);
    QStringList calls() const;

private:
    mutable QMutex mutex_;
    QStringList calls_;
};

// logind's part the client calls to end the customer's sessions: it only records.
class StandInLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit StandInLogind(CallLog& log) : log_(log) {}

public Q_SLOTS:
    void TerminateUser(uint uid);

private:
    CallLog& log_;
};

// systemd's manager as the client uses it: StartUnit answers with a job, whose end comes later as
// JobRemoved. Each unit's start is answered as the test says; by default its job is done at once.
class StandInSystemd : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")
public:
    struct Answer {
        QString refusal;      // not empty: an access-denied error instead of a job
        QString result;       // the job's end at once ("done", "failed"); empty: held until endJob
        QStringList command;  // run as the job: "done" when it exits with 0, else "failed"
    };

    StandInSystemd(CallLog& log, QString connection)
        : log_(log), connection_(std::move(connection)) {}

    void answer(const QString& unit, const Answer& answer);
    // Ends the unit's job with `result`, from any thread.
    void endJob(const QString& unit, const QString& result);
    // What the last command run as a job wrote, for a failed check's message.
    QString commandOutput() const;

public Q_SLOTS:
    void Subscribe() {}
    QDBusObjectPath StartUnit(const QString& name, const QString& mode);

private:
    void run(const QString& unit, const QStringList& command);

    CallLog& log_;
    QString connection_;
    mutable QMutex mutex_;
    QHash<QString, Answer> answers_;
    QString output_;
    uint jobs_ = 0;
};

// logind and systemd stood in on a private bus, answering on a thread of their own, so that a
// client in the test's own process may wait for their answers.
class StandInSystem {
public:
    StandInSystem();
    ~StandInSystem();
    StandInSystem(const StandInSystem&) = delete;
    StandInSystem& operator=(const StandInSystem&) = delete;

    // Empty when the stand-ins answer.
    QString error() const { return error_; }
    QString address() const { return bus_.address(); }
    StandInSystemd& systemd() { return *systemd_; }

    CallLog log;

private:
    PrivateBus bus_;
    QThread thread_;
    std::unique_ptr<StandInLogind> logind_;
    std::unique_ptr<StandInSystemd> systemd_;
    QString connection_;
    QString error_;
};

}  // namespace zk::cl::test

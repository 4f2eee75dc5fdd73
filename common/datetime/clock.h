#pragma once

#include "datetime/zkdatetime.h"

#include <QObject>

namespace zk {

// The machine's own clock. Tests give the server a fixed or stepped one instead.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TDateTime localNow() const = 0;
};

class SystemClock final : public Clock {
public:
    TDateTime localNow() const override {
        return TDateTime::fromQDateTime(QDateTime::currentDateTime());
    }
};

// The database server's clock as seen from here: the local clock minus an offset found at
// logon. A manager may move it to look at the club at another moment; RealServerNow ignores that.
class ServerClock : public QObject {
    Q_OBJECT
public:
    explicit ServerClock(const Clock& local, QObject* parent = nullptr)
        : QObject(parent), local_(local) {}

    TDateTime ServerNow() const { return local_.localNow() - offset_; }
    TDateTime RealServerNow() const { return local_.localNow() - logonOffset_; }

    // Makes ServerNow read `t` from this moment on.
    void SetServerClock(TDateTime t) {
        offset_ = local_.localNow() - t;
        Q_EMIT serverClockSet(t);
    }
    // The database's own time read at logon: both clocks follow it.
    void SetLogonClock(TDateTime databaseNow) {
        SetServerClock(databaseNow);
        logonOffset_ = offset_;
    }

Q_SIGNALS:
    void serverClockSet(zk::TDateTime t);

private:
    const Clock& local_;
    double offset_ = 0.0;
    double logonOffset_ = 0.0;
};

}  // namespace zk

#pragma once

#include "assembly/ClubServer.h"
#include "support/FakeUi.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>

namespace zk::test {

// The whole server as the program builds it, with a private settings file, a clock the test
// controls, a recording beeper and preset answers instead of windows. The events it writes to
// the event list are kept in order.
class TestServer {
public:
    enum class Time { Fixed, Running };

    explicit TestServer(Time time = Time::Fixed);

    ZKServerCore& core() { return server_.core(); }
    TClub& club() { return server_.club(); }
    ClientLink& link() { return server_.link(); }
    ClubServer& server() { return server_; }

    // Logs on to the test database through the logon chain, as the logon dialog would.
    void logOn(const TestDatabase& db, const QString& login);
    void logOn(const ConnectParams& params);
    // Whether every call posted to the database worker was answered and its answer taken,
    // within the test's patience.
    bool workerAnswered();

    QTemporaryDir home;
    FixedClock clock{TDateTime::fromQDateTime(QDateTime::currentDateTime())};
    RecordingBeeper beeper;
    FakeUi ui;
    QStringList events;
    QVector<int> icons;
    QVector<int> priorities;

private:
    SystemClock running_;
    ClubServer server_;
};

}  // namespace zk::test

// Restart, shutdown and the clock against stand-ins for logind and timedated on a private bus
// of the test's own, and with no bus at all.
#include "desktop/PowerControl.h"
#include "zkcl/desktop/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QTimeZone>
#include <QtTest>

#include <memory>

using namespace zk::cl;
using namespace zk::cl::test;
using namespace Qt::StringLiterals;

namespace {

// What a stand-in was asked, and how it is told to answer. The stand-ins answer on a thread of
// their own, since the control waits for the answer on the test's thread.
class Script {
public:
    // Each call is added under the lock, because the services thread writes while the test thread
    // reads.
    void record(const QString& call) {
        QMutexLocker lock(&mutex_);
        calls_ << call;
    }
    QStringList takeCalls() {
        QMutexLocker lock(&mutex_);
        // Returns the calls so far and leaves the list empty, so each check sees only what
        // happened since the last take.
        return std::exchange(calls_, {});
    }
    void setAnswer(const QString& answer) {
        QMutexLocker lock(&mutex_);
        answer_ = answer;
    }
    QString answer() {
        QMutexLocker lock(&mutex_);
        return answer_;
    }
    // A non-empty refusal makes the action answer with an access-denied error.
    void setRefusal(const QString& refusal) {
        QMutexLocker lock(&mutex_);
        refusal_ = refusal;
    }
    QString refusal() {
        QMutexLocker lock(&mutex_);
        return refusal_;
    }
    void setSilent(bool silent) {
        QMutexLocker lock(&mutex_);
        silent_ = silent;
    }
    // A silent stand-in holds the call until the test lets it go.
    void waitIfSilent() {
        // The flag is copied under the lock, but the wait happens outside it, so the test thread
        // can still record, read and let go while a call is held.
        bool silent = false;
        {
            QMutexLocker lock(&mutex_);
            silent = silent_;
        }
        if (silent) {
            // Waits at most 30000 ms, so a test that never lets go cannot keep the services thread
            // blocked for good.
            letGo_.tryAcquire(1, 30000);
        }
    }
    // Not guarded by the mutex; the semaphore is safe to release from any thread.
    void letGo() { letGo_.release(); }

private:
    QMutex mutex_;
    QStringList calls_;
    // Answers "yes" to the Can* questions unless a test sets another answer; init puts this value
    // back before each test.
    QString answer_ = u"yes"_s;
    QString refusal_;
    bool silent_ = false;
    QSemaphore letGo_;
};

QString flag(bool value) {
    return value ? u"true"_s : u"false"_s;
}

// Slot names match the logind method names, since the object is exported with all its slots.
// QDBusContext provides sendErrorReply, which turns the reply to the current call into an error.
class FakeLogind : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit FakeLogind(Script& script) : script_(script) {}

public Q_SLOTS:
    QString CanReboot() { return can(u"CanReboot"_s); }
    QString CanPowerOff() { return can(u"CanPowerOff"_s); }
    void Reboot(bool interactive) { act(u"Reboot"_s, interactive); }
    void PowerOff(bool interactive) { act(u"PowerOff"_s, interactive); }
    void TerminateUser(uint uid) {
        script_.record(u"TerminateUser(%1)"_s.arg(uid));
        if (!script_.refusal().isEmpty()) {
            sendErrorReply(QDBusError::AccessDenied, script_.refusal());
        }
    }

private:
    // Records the question and hands back the scripted answer; it never refuses.
    QString can(const QString& method) {
        script_.record(method);
        return script_.answer();
    }
    // The call is recorded before any hold, so it shows up even when the caller gives up waiting.
    void act(const QString& method, bool interactive) {
        script_.record(method + u'(' + flag(interactive) + u')');
        script_.waitIfSilent();
        if (!script_.refusal().isEmpty()) {
            sendErrorReply(QDBusError::AccessDenied, script_.refusal());
        }
    }
    Script& script_;
};

class FakeTimedated : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.timedate1")
public:
    explicit FakeTimedated(Script& script) : script_(script) {}

public Q_SLOTS:
    void SetTime(qlonglong usecUtc, bool relative, bool interactive) {
        script_.record(
            u"SetTime(%1, %2, %3)"_s.arg(usecUtc).arg(flag(relative), flag(interactive)));
        if (!script_.refusal().isEmpty()) {
            sendErrorReply(QDBusError::AccessDenied, script_.refusal());
        }
    }

private:
    Script& script_;
};

// The connection name lets registerServices, missingServicesAreReported and cleanupTestCase reach
// the same connection again.
const QString kServices = u"fake-system-services"_s;

}  // namespace

class TestPowerControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void logindDecides_data();
    void logindDecides();
    void silentLogindIsReported();
    void sessionsEndForTheCustomer();
    void missingServicesAreReported();
    void clockGetsUtcMicroseconds_data();
    void clockGetsUtcMicroseconds();
    void clockRefusalIsReported();
    void absurdDatesAreRefused_data();
    void absurdDatesAreRefused();
    void noBusAtAll();

private:
    // Kept apart from initTestCase so that missingServicesAreReported can claim the names again
    // after dropping them.
    bool registerServices();

    PrivateBus bus_;
    QString address_;
    Script logind_;
    Script timedated_;
    QThread servicesThread_;
    std::unique_ptr<FakeLogind> fakeLogind_;
    std::unique_ptr<FakeTimedated> fakeTimedated_;
};

void TestPowerControl::initTestCase() {
    // A zone three hours east of UTC without summer time, so that the clock's conversion shows.
    qputenv("TZ", "ZKT-3");

    QVERIFY2(bus_.error().isEmpty(), qPrintable(bus_.error()));
    address_ = bus_.address();

    fakeLogind_ = std::make_unique<FakeLogind>(logind_);
    fakeTimedated_ = std::make_unique<FakeTimedated>(timedated_);
    // Moved before export, so D-Bus calls to them are delivered on servicesThread_ and not on the
    // test thread, which is blocked waiting for the reply.
    fakeLogind_->moveToThread(&servicesThread_);
    fakeTimedated_->moveToThread(&servicesThread_);
    servicesThread_.start();

    QDBusConnection services = QDBusConnection::connectToBus(address_, kServices);
    QVERIFY2(services.isConnected(), qPrintable(services.lastError().message()));
    QVERIFY(services.registerObject(u"/org/freedesktop/login1"_s, fakeLogind_.get(),
                                    QDBusConnection::ExportAllSlots));
    QVERIFY(services.registerObject(u"/org/freedesktop/timedate1"_s, fakeTimedated_.get(),
                                    QDBusConnection::ExportAllSlots));
    // The names are claimed only after both objects are exported, so nothing can call a name with
    // no object behind it.
    QVERIFY(registerServices());

    // The control finds the bus the way it finds the real one.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8());
}

bool TestPowerControl::registerServices() {
    QDBusConnection services = QDBusConnection(kServices);
    return services.registerService(u"org.freedesktop.login1"_s) &&
           services.registerService(u"org.freedesktop.timedate1"_s);
}

void TestPowerControl::init() {
    // Runs before each test function and each data row, so calls, answers, refusals and holds from
    // one case never reach the next.
    for (Script* script : {&logind_, &timedated_}) {
        script->takeCalls();
        script->setAnswer(u"yes"_s);
        script->setRefusal({});
        script->setSilent(false);
    }
}

void TestPowerControl::cleanupTestCase() {
    // Disconnects first, so that no call can reach the fakes while their thread is stopping.
    QDBusConnection::disconnectFromBus(kServices);
    servicesThread_.quit();
    servicesThread_.wait();
}

void TestPowerControl::logindDecides_data() {
    QTest::addColumn<bool>("shutdown");
    QTest::addColumn<QString>("canAnswer");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QString>("message");

    const QStringList rebootAsked{u"CanReboot"_s};
    const QStringList rebootCalled{u"CanReboot"_s, u"Reboot(false)"_s};
    const QStringList powerOffAsked{u"CanPowerOff"_s};
    const QStringList powerOffCalled{u"CanPowerOff"_s, u"PowerOff(false)"_s};
    // A refusal message reads: what was asked, the D-Bus error name, then the text the service
    // sent back.
    const QString denied =
        u"restart refused by logind: org.freedesktop.DBus.Error.AccessDenied: "_s;

    QTest::newRow("restart permitted") << false << u"yes"_s << QString() << rebootCalled << true
                                       << u"restart accepted by logind"_s;
    // "challenge" and "no" are reported as "not permitted", with the answer unquoted; "na" and an
    // empty answer are reported as "not available", with the answer in quotes. In none of these
    // four cases is Reboot called.
    QTest::newRow("restart needs a password")
        << false << u"challenge"_s << QString() << rebootAsked << false
        << u"restart not permitted by logind (CanReboot answered challenge)"_s;
    QTest::newRow("restart forbidden")
        << false << u"no"_s << QString() << rebootAsked << false
        << u"restart not permitted by logind (CanReboot answered no)"_s;
    QTest::newRow("restart not available")
        << false << u"na"_s << QString() << rebootAsked << false
        << u"restart not available from logind (CanReboot answered \"na\")"_s;
    QTest::newRow("restart answer unknown")
        << false << u""_s << QString() << rebootAsked << false
        << u"restart not available from logind (CanReboot answered \"\")"_s;
    // The answer is "yes", so Reboot is called, and the refusal comes only from that call.
    QTest::newRow("restart refused when asked")
        << false << u"yes"_s << u"Operation not permitted"_s << rebootCalled << false
        << denied + u"Operation not permitted"_s;
    QTest::newRow("shutdown permitted") << true << u"yes"_s << QString() << powerOffCalled << true
                                        << u"shutdown accepted by logind"_s;
    QTest::newRow("shutdown needs a password")
        << true << u"challenge"_s << QString() << powerOffAsked << false
        << u"shutdown not permitted by logind (CanPowerOff answered challenge)"_s;
    QTest::newRow("shutdown forbidden")
        << true << u"no"_s << QString() << powerOffAsked << false
        << u"shutdown not permitted by logind (CanPowerOff answered no)"_s;
    QTest::newRow("shutdown refused when asked")
        << true << u"yes"_s << u"Interactive authentication required."_s << powerOffCalled << false
        << u"shutdown refused by logind: org.freedesktop.DBus.Error.AccessDenied: "
           u"Interactive authentication required."_s;
}

void TestPowerControl::logindDecides() {
    QFETCH(bool, shutdown);
    QFETCH(QString, canAnswer);
    QFETCH(QString, refusal);
    logind_.setAnswer(canAnswer);
    logind_.setRefusal(refusal);

    const PowerControl control;
    const PowerResult result = shutdown ? control.powerOff() : control.reboot();

    // QTEST compares the value with the current row's column of the same name.
    QTEST(logind_.takeCalls(), "calls");
    QTEST(result.done, "done");
    QTEST(result.message, "message");
    // The power actions must never touch the clock service.
    QVERIFY(timedated_.takeCalls().isEmpty());
}

void TestPowerControl::silentLogindIsReported() {
    // Holds Reboot in the fake, so the control gets no reply from the bus.
    logind_.setSilent(true);
    const PowerResult result = PowerControl().reboot();
    // reboot() has already returned by this point, so the hold ended on the control's side;
    // releasing the fake only frees the services thread.
    logind_.letGo();

    QVERIFY(!result.done);
    QVERIFY2(result.message.startsWith(
                 u"restart refused by logind: org.freedesktop.DBus.Error.NoReply"_s),
             qPrintable(result.message));
}

void TestPowerControl::sessionsEndForTheCustomer() {
    // The uid is sent unchanged, as the recorded "TerminateUser(1234)" shows.
    const PowerResult ended = PowerControl().endSessionsOf(1234);
    QCOMPARE(logind_.takeCalls(), QStringList{u"TerminateUser(1234)"_s});
    QVERIFY(ended.done);
    QCOMPARE(ended.message, u"the session's end accepted by logind"_s);

    logind_.setRefusal(u"Access denied"_s);
    const PowerResult refused = PowerControl().endSessionsOf(1234);
    QVERIFY(!refused.done);
    QCOMPARE(refused.message,
             u"ending the session refused by logind: "
             u"org.freedesktop.DBus.Error.AccessDenied: Access denied"_s);
}

void TestPowerControl::missingServicesAreReported() {
    QDBusConnection services = QDBusConnection(kServices);
    // Only the names are dropped; the objects stay exported on the connection, so the calls fail
    // with ServiceUnknown and not with an error about a missing object.
    QVERIFY(services.unregisterService(u"org.freedesktop.login1"_s));
    QVERIFY(services.unregisterService(u"org.freedesktop.timedate1"_s));
    const PowerControl control;
    const PowerResult reboot = control.reboot();
    const PowerResult clock = control.setClock(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
    // The names are claimed again before any check, so a failed check, which leaves the function
    // early, cannot keep them away from later tests.
    QVERIFY(registerServices());

    QVERIFY(!reboot.done);
    QVERIFY2(reboot.message.startsWith(
                 u"restart refused by logind: org.freedesktop.DBus.Error.ServiceUnknown"_s),
             qPrintable(reboot.message));
    QVERIFY(!clock.done);
    QVERIFY2(
        clock.message.startsWith(
            u"clock setting refused by timedated: org.freedesktop.DBus.Error.ServiceUnknown"_s),
        qPrintable(clock.message));
}

void TestPowerControl::clockGetsUtcMicroseconds_data() {
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("message");

    // 2024-03-10 09:34:56.789 UTC is 1710063296789 ms after the epoch.
    QTest::newRow("local time, three hours ahead")
        << QDateTime(QDate(2024, 3, 10), QTime(12, 34, 56, 789))
        << u"SetTime(1710063296789000, false, false)"_s << u"clock set to 2024-03-10 12:34:56"_s;
    // 01:00 local at three hours ahead is 22:00 UTC on the 10th: 1710063296789 ms plus
    // 12:25:03.211 gives 1710108000000 ms, multiplied by 1000 to get microseconds.
    QTest::newRow("local time after midnight, the day before in UTC")
        << QDateTime(QDate(2024, 3, 11), QTime(1, 0))
        << u"SetTime(1710108000000000, false, false)"_s << u"clock set to 2024-03-11 01:00:00"_s;
    // A time given in UTC goes over unchanged, and the message shows it as it was given, 09:34:56,
    // not in local time.
    QTest::newRow("given in UTC") << QDateTime(QDate(2024, 3, 10), QTime(9, 34, 56, 789),
                                               QTimeZone::utc())
                                  << u"SetTime(1710063296789000, false, false)"_s
                                  << u"clock set to 2024-03-10 09:34:56"_s;
    // 03:00 local is midnight UTC, 946684800 s after the epoch.
    QTest::newRow("first day allowed")
        << QDateTime(QDate(2000, 1, 1), QTime(3, 0)) << u"SetTime(946684800000000, false, false)"_s
        << u"clock set to 2000-01-01 03:00:00"_s;
    // 23:59:59 local is 20:59:59 UTC, one hour and one second (10801 s) before 2101-01-01 00:00
    // UTC at 4133980800 s, which gives 4133969999 s.
    QTest::newRow("last day allowed")
        << QDateTime(QDate(2100, 12, 31), QTime(23, 59, 59))
        << u"SetTime(4133969999000000, false, false)"_s << u"clock set to 2100-12-31 23:59:59"_s;
}

void TestPowerControl::clockGetsUtcMicroseconds() {
    QFETCH(QDateTime, time);
    const PowerResult result = PowerControl().setClock(time);

    // value(0) gives an empty string if no call came through, so the compare fails cleanly.
    QTEST(timedated_.takeCalls().value(0), "call");
    QVERIFY(result.done);
    QTEST(result.message, "message");
    // Setting the clock must never call logind.
    QVERIFY(logind_.takeCalls().isEmpty());
}

void TestPowerControl::clockRefusalIsReported() {
    timedated_.setRefusal(u"Automatic time synchronization is enabled"_s);
    const PowerResult result = PowerControl().setClock(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));

    QCOMPARE(timedated_.takeCalls().size(), 1);
    QVERIFY(!result.done);
    QCOMPARE(result.message,
             u"clock setting refused by timedated: "
             u"org.freedesktop.DBus.Error.AccessDenied: "
             u"Automatic time synchronization is enabled"_s);
}

void TestPowerControl::absurdDatesAreRefused_data() {
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("message");
    QTest::newRow("invalid") << QDateTime() << u"clock not set: the time given is not valid"_s;
    QTest::newRow("invalid day") << QDateTime(QDate(2024, 2, 30), QTime(12, 0))
                                 << u"clock not set: the time given is not valid"_s;
    // 03:00 local is exactly the epoch in UTC, and the message shows the time as given.
    QTest::newRow("the epoch") << QDateTime(QDate(1970, 1, 1), QTime(3, 0))
                               << u"clock not set: 1970-01-01 03:00:00 lies outside 2000 to 2100"_s;
    QTest::newRow("a second before 2000")
        << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))
        << u"clock not set: 1999-12-31 23:59:59 lies outside 2000 to 2100"_s;
    // At three hours ahead this is still 2100-12-31 21:00 in UTC, yet it is refused, so the range
    // is judged on the date as given.
    QTest::newRow("after 2100")
        << QDateTime(QDate(2101, 1, 1), QTime(0, 0))
        << u"clock not set: 2101-01-01 00:00:00 lies outside 2000 to 2100"_s;
    QTest::newRow("year 30000")
        << QDateTime(QDate(30000, 1, 1), QTime(0, 0))
        << u"clock not set: 30000-01-01 00:00:00 lies outside 2000 to 2100"_s;
}

void TestPowerControl::absurdDatesAreRefused() {
    QFETCH(QDateTime, time);
    const PowerResult result = PowerControl().setClock(time);

    // Refused times never reach timedated.
    QVERIFY(timedated_.takeCalls().isEmpty());
    QVERIFY(!result.done);
    QTEST(result.message, "message");
}

void TestPowerControl::noBusAtAll() {
    const QByteArray kept = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    // No socket is expected at that path, so connecting fails. The old value is put back straight
    // after construction, which shows the control picks its bus when it is built.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent");
    const PowerControl control;
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", kept);

    const PowerResult results[] = {control.reboot(), control.powerOff(),
                                   control.setClock(QDateTime(QDate(2024, 3, 10), QTime(12, 0)))};
    const QString starts[] = {u"restart impossible, no system bus: "_s,
                              u"shutdown impossible, no system bus: "_s,
                              u"clock not set, no system bus: "_s};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!results[i].done);
        QVERIFY2(results[i].message.startsWith(starts[i]), qPrintable(results[i].message));
        // The reason from the bus follows, not an empty tail.
        QVERIFY2(results[i].message.size() > starts[i].size(), qPrintable(results[i].message));
    }
    // Neither fake is called, because the control never reached the private bus.
    QVERIFY(logind_.takeCalls().isEmpty());
    QVERIFY(timedated_.takeCalls().isEmpty());
}

QTEST_GUILESS_MAIN(TestPowerControl)
#include "tst_powercontrol.moc"

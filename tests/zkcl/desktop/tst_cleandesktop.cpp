// The clearing of the customer's desktop between two customers, against stand-ins for logind and
// systemd on a private bus and with a clock of the test's own: the order of its steps, the stage
// kept across a client's fall, the retry after a failure, and the engine's unlock held back
// until the desktop is clear.
#include "core/ClientEngine.h"
#include "core/ClientSettings.h"
#include "desktop/CleanDesktop.h"
#include "desktop/HomeResetUnit.h"
#include "protocol/ZKProtocol.h"
#include "zkcl/FakeSystem.h"
#include "zkcl/desktop/StandInSystem.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

#include <memory>

using namespace zk;
using namespace zk::cl;
using namespace zk::cl::test;
using namespace Qt::StringLiterals;

namespace {

// systemd answers within milliseconds; this only bounds a test that went wrong.
constexpr int kWaitMs = 10000;
constexpr qint64 kRetryMs = std::chrono::milliseconds(CleanDesktop::kRetry).count();
constexpr qint64 kLongestMs = std::chrono::milliseconds(HomeResetUnit::kLongest).count();

const QString kDisplayRestart = u"StartUnit(zelkar-display-restart.service)"_s;

// The test's own account stands for the customer user: only its name and id are used.
QString ownUser() {
    return QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
}

QString resetUnit() {
    return u"zelkar-home-reset@"_s + ownUser() + u".service"_s;
}

QString terminate() {
    return u"TerminateUser(%1)"_s.arg(geteuid());
}

QString startReset() {
    return u"StartUnit(%1)"_s.arg(resetUnit());
}

// One clearing's calls, in their order.
QStringList clearing() {
    return {terminate(), startReset(), kDisplayRestart};
}

// What the desktop's clearing writes to the client's log, as it is written.
QStringList desktopLog;
QtMessageHandler passOn = nullptr;

void keepDesktopLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && qstrcmp(context.category, "zkcl.desktop") == 0) {
        desktopLog << message;
    }
    passOn(type, context, message);
}

}  // namespace

class TestCleanDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { passOn = qInstallMessageHandler(keepDesktopLog); }
    void init();
    void cleanup();

    void resetUnitTellsTheJobsEnd_data();
    void resetUnitTellsTheJobsEnd();
    void resetUnitWaitsForItsOwnJobOnly();
    void resetThatNeverEndsFailsAfterItsLongest();
    void leavingCustomerIsClearedInOrder();
    void clientFallenMidwayFinishesAtItsNextStart();
    void failureIsTriedAgainAfterTheRetry_data();
    void failureIsTriedAgainAfterTheRetry();
    void unlockWaitsForTheClearDesktop();
    void cleanDesktopOffClearsNothing();

private:
    std::unique_ptr<CleanDesktop> makeDesktop();
    // The calls since the last look.
    QStringList newCalls();
    // True once `calls` have come after the last look; they are looked at then.
    bool waitForCalls(const QStringList& calls);
    // True once the clearing has written, since the last look, that it failed and waits.
    bool waitForFailure();

    std::unique_ptr<StandInSystem> system_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString stateFile_;
    qint64 now_ = 0;
    DesktopClock clock_ = [this] { return now_; };
    qsizetype seen_ = 0;
    qsizetype linesSeen_ = 0;
};

void TestCleanDesktop::init() {
    system_ = std::make_unique<StandInSystem>();
    QVERIFY2(system_->error().isEmpty(), qPrintable(system_->error()));
    dir_ = std::make_unique<QTemporaryDir>();
    stateFile_ = dir_->filePath(u"state/desktop"_s);
    now_ = 1'000'000;
    seen_ = 0;
    linesSeen_ = desktopLog.size();
}

void TestCleanDesktop::cleanup() {
    system_.reset();
    dir_.reset();
}

std::unique_ptr<CleanDesktop> TestCleanDesktop::makeDesktop() {
    return std::make_unique<CleanDesktop>(ownUser(), stateFile_, system_->address(), clock_);
}

QStringList TestCleanDesktop::newCalls() {
    const QStringList calls = system_->log.calls();
    const QStringList fresh = calls.mid(seen_);
    seen_ = calls.size();
    return fresh;
}

bool TestCleanDesktop::waitForCalls(const QStringList& calls) {
    const bool came = QTest::qWaitFor(
        [&] { return system_->log.calls().size() >= seen_ + calls.size(); }, kWaitMs);
    const QStringList fresh = newCalls();
    if (!came || fresh != calls) {
        qWarning().noquote() << "expected" << calls << "got" << fresh;
        return false;
    }
    return true;
}

bool TestCleanDesktop::waitForFailure() {
    return QTest::qWaitFor(
        [&] {
            while (linesSeen_ < desktopLog.size()) {
                if (desktopLog[linesSeen_++].contains(
                        u"the computer stays locked; trying again"_s)) {
                    return true;
                }
            }
            return false;
        },
        kWaitMs);
}

void TestCleanDesktop::resetUnitTellsTheJobsEnd_data() {
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QString>("message");
    const QString unit = resetUnit();
    QTest::newRow("done") << QString() << u"done"_s << true << unit + u" ended: done"_s;
    QTest::newRow("failed") << QString() << u"failed"_s << false << unit + u" ended: failed"_s;
    QTest::newRow("refused by polkit")
        << u"Access denied"_s << QString() << false
        << unit + u" not started: org.freedesktop.DBus.Error.AccessDenied: Access denied"_s;
}

void TestCleanDesktop::resetUnitTellsTheJobsEnd() {
    QFETCH(QString, refusal);
    QFETCH(QString, result);
    system_->systemd().answer(resetUnit(), {refusal, result, {}});
    HomeResetUnit unit(ownUser(), system_->address(), clock_);
    QSignalSpy ended(&unit, &HomeResetUnit::ended);

    unit.start();
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kWaitMs);
    QTEST(ended[0][0].toBool(), "done");
    QTEST(ended[0][1].toString(), "message");
    QVERIFY(!unit.running());
    QCOMPARE(newCalls(), QStringList{startReset()});

    // Without any bus the start fails at once.
    HomeResetUnit alone(ownUser(), u"unix:path=/nonexistent"_s, clock_);
    QSignalSpy aloneEnded(&alone, &HomeResetUnit::ended);
    alone.start();
    QCOMPARE(aloneEnded.size(), 1);
    QVERIFY(!aloneEnded[0][0].toBool());
    QVERIFY2(aloneEnded[0][1].toString().startsWith(u"no system bus to start "_s + resetUnit()),
             qPrintable(aloneEnded[0][1].toString()));
}

void TestCleanDesktop::resetUnitWaitsForItsOwnJobOnly() {
    system_->systemd().answer(resetUnit(), {{}, {}, {}});
    HomeResetUnit unit(ownUser(), system_->address(), clock_);
    QSignalSpy ended(&unit, &HomeResetUnit::ended);
    unit.start();
    QVERIFY(unit.running());

    // Signals on one connection arrive in order: once the unit's own end is heard, the other
    // unit's was heard before it.
    system_->systemd().endJob(u"zelkar-home-reset@someone.service"_s, u"failed"_s);
    system_->systemd().endJob(resetUnit(), u"done"_s);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kWaitMs);
    QVERIFY(ended[0][0].toBool());
}

void TestCleanDesktop::resetThatNeverEndsFailsAfterItsLongest() {
    system_->systemd().answer(resetUnit(), {{}, {}, {}});
    HomeResetUnit unit(ownUser(), system_->address(), clock_);
    QSignalSpy ended(&unit, &HomeResetUnit::ended);
    unit.start();

    now_ += kLongestMs - 1;
    unit.tick();
    QVERIFY(ended.isEmpty());
    QVERIFY(unit.running());
    now_ += 1;
    unit.tick();
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended[0][0].toBool(), false);
    QCOMPARE(ended[0][1].toString(), resetUnit() + u" did not end in time"_s);
}

void TestCleanDesktop::leavingCustomerIsClearedInOrder() {
    system_->systemd().answer(resetUnit(), {{}, {}, {}});
    auto desktop = makeDesktop();
    QSignalSpy readiness(desktop.get(), &CleanDesktop::readyChanged);
    desktop->resume();
    QVERIFY(desktop->ready());
    QVERIFY(readiness.isEmpty());

    desktop->customerHasDesktop();
    QVERIFY(desktop->ready());
    desktop->computerLocked();
    QVERIFY(!desktop->ready());
    QCOMPARE(readiness.size(), 1);
    QVERIFY(!readiness[0][0].toBool());
    // The sessions end before the home goes back, and the home goes back before the display
    // manager starts anew, which logs the next customer on.
    QVERIFY(waitForCalls({terminate(), startReset()}));
    QVERIFY(!desktop->ready());

    system_->systemd().endJob(resetUnit(), u"done"_s);
    QVERIFY(waitForCalls({kDisplayRestart}));
    QTRY_VERIFY_WITH_TIMEOUT(desktop->ready(), kWaitMs);
    QCOMPARE(readiness.size(), 2);
    QVERIFY(!QFile::exists(stateFile_));

    // Further locks without a customer in between clear nothing.
    desktop->computerLocked();
    QVERIFY(desktop->ready());
    desktop->customerHasDesktop();
    system_->systemd().answer(resetUnit(), {{}, u"done"_s, {}});
    desktop->computerLocked();
    QVERIFY(waitForCalls(clearing()));
    QTRY_VERIFY_WITH_TIMEOUT(desktop->ready(), kWaitMs);
}

void TestCleanDesktop::clientFallenMidwayFinishesAtItsNextStart() {
    system_->systemd().answer(resetUnit(), {{}, {}, {}});
    {
        auto desktop = makeDesktop();
        desktop->customerHasDesktop();
        desktop->computerLocked();
        QVERIFY(waitForCalls({terminate(), startReset()}));
        // The client falls while the reset runs: its next start knows nothing of that job.
    }
    system_->systemd().answer(resetUnit(), {{}, u"done"_s, {}});
    auto restarted = makeDesktop();
    QVERIFY(!restarted->ready());
    QSignalSpy readiness(restarted.get(), &CleanDesktop::readyChanged);
    restarted->resume();
    QVERIFY(waitForCalls(clearing()));
    QTRY_VERIFY_WITH_TIMEOUT(restarted->ready(), kWaitMs);
    QCOMPARE(readiness.last()[0].toBool(), true);
    restarted.reset();

    // Once the display manager's restart was accepted, the next start has nothing to do.
    auto again = makeDesktop();
    QVERIFY(again->ready());
    again->resume();
    QVERIFY(again->ready());
    // A clearing would have made its calls before resume() returned: they wait for answers.
    QCOMPARE(newCalls(), QStringList());
}

void TestCleanDesktop::failureIsTriedAgainAfterTheRetry_data() {
    QTest::addColumn<QString>("failing");  // the unit whose start fails
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("firstCalls");
    QTest::addColumn<qint64>("failsAfterMs");

    const QString restart = u"zelkar-display-restart.service"_s;
    QTest::newRow("the reset fails") << resetUnit() << QString() << u"failed"_s
                                     << QStringList{terminate(), startReset()} << qint64(0);
    QTest::newRow("the reset is refused") << resetUnit() << u"Access denied"_s << QString()
                                          << QStringList{terminate(), startReset()} << qint64(0);
    QTest::newRow("the reset never ends") << resetUnit() << QString() << QString()
                                          << QStringList{terminate(), startReset()} << kLongestMs;
    QTest::newRow("the display manager's restart is refused")
        << restart << u"Access denied"_s << QString() << clearing() << qint64(0);
}

void TestCleanDesktop::failureIsTriedAgainAfterTheRetry() {
    QFETCH(QString, failing);
    QFETCH(QString, refusal);
    QFETCH(QString, result);
    QFETCH(QStringList, firstCalls);
    QFETCH(qint64, failsAfterMs);
    system_->systemd().answer(failing, {refusal, result, {}});
    auto desktop = makeDesktop();
    desktop->customerHasDesktop();
    desktop->endSessions();
    QVERIFY(waitForCalls(firstCalls));
    if (failsAfterMs > 0) {
        now_ += failsAfterMs;
        desktop->tick();
    }
    QVERIFY(waitForFailure());
    QVERIFY(!desktop->ready());

    // Nothing is tried before the retry is due; a try would have made its calls in tick().
    system_->systemd().answer(failing, {{}, u"done"_s, {}});
    now_ += kRetryMs - 1;
    desktop->tick();
    QCOMPARE(newCalls(), QStringList());
    QVERIFY(!desktop->ready());

    now_ += 1;
    desktop->tick();
    QVERIFY(waitForCalls(clearing()));
    QTRY_VERIFY_WITH_TIMEOUT(desktop->ready(), kWaitMs);
    QVERIFY(!QFile::exists(stateFile_));
}

void TestCleanDesktop::unlockWaitsForTheClearDesktop() {
    system_->systemd().answer(resetUnit(), {{}, {}, {}});
    ClientSettings settings;
    settings.customerUser = ownUser();
    settings.desktopStatePath = stateFile_;
    FakeSystem computer;
    const QDateTime noon(QDate(2026, 12, 14), QTime(12, 0));
    ClientEngine engine({}, computer, [](const QString&) {});
    const auto hear = [&](const char* text) {
        engine.receive(DecodeMessage(u"v01."_s + QLatin1String(text)), noon);
    };
    std::unique_ptr<CleanDesktop> desktop(
        CleanDesktop::guard(engine, settings, system_->address(), clock_));
    QVERIFY(desktop);

    hear("blocked");
    QVERIFY(!engine.view().locked());
    hear("blocked=km");
    QVERIFY(waitForCalls({terminate(), startReset()}));
    // The server frees the computer for the next customer, and says so again: it stays locked
    // while the last customer's desktop is cleared.
    hear("blocked");
    hear("blocked");
    QVERIFY(engine.view().locked());
    system_->systemd().endJob(resetUnit(), u"done"_s);
    QVERIFY(waitForCalls({kDisplayRestart}));
    QTRY_VERIFY_WITH_TIMEOUT(!engine.view().locked(), kWaitMs);

    // A lock that comes while the desktop is cleared cancels the waiting unlock.
    hear("blocked=km");
    QVERIFY(waitForCalls({terminate(), startReset()}));
    hear("blocked");
    hear("blocked=km");
    system_->systemd().endJob(resetUnit(), u"done"_s);
    QVERIFY(waitForCalls({kDisplayRestart}));
    QTRY_VERIFY_WITH_TIMEOUT(desktop->ready(), kWaitMs);
    QVERIFY(engine.view().locked());
}

void TestCleanDesktop::cleanDesktopOffClearsNothing() {
    ClientSettings settings;
    settings.customerUser = ownUser();
    settings.desktopStatePath = stateFile_;
    settings.cleanDesktop = false;
    FakeSystem computer;
    ClientEngine engine({}, computer, [](const QString&) {});
    QCOMPARE(CleanDesktop::guard(engine, settings, system_->address(), clock_), nullptr);

    const QDateTime noon(QDate(2026, 12, 14), QTime(12, 0));
    for (const char* text : {"blocked", "blocked=km", "blocked"}) {
        engine.receive(DecodeMessage(u"v01."_s + QLatin1String(text)), noon);
    }
    QVERIFY(!engine.view().locked());
    QVERIFY(!QFile::exists(stateFile_));
}

QTEST_GUILESS_MAIN(TestCleanDesktop)
#include "tst_cleandesktop.moc"

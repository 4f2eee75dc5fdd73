// Which customer logons get their password checked: one at a time per computer, a few a minute
// per computer and a bounded number for the whole club.
#include "link/LogonThrottle.h"

#include <QtTest>

using namespace zk;
using Verdict = LogonThrottle::Verdict;

class TestLogonThrottle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneCheckAtATimePerComputer();
    void perComputerLimitSlidesWithTheMinute();
    void overallLimitCoversEveryComputer();
    void checkNeverAnsweredStopsHoldingTheComputer();
};

void TestLogonThrottle::oneCheckAtATimePerComputer() {
    LogonThrottle t;
    QCOMPARE(t.admit(1, 0), Verdict::Check);
    QCOMPARE(t.admit(1, 5), Verdict::InProgress);
    QCOMPARE(t.admit(2, 5), Verdict::Check);
    t.finished(1);
    QCOMPARE(t.admit(1, 10), Verdict::Check);
    t.finished(7);  // an answer for a computer with nothing in progress changes nothing
    QCOMPARE(t.admit(1, 10), Verdict::InProgress);
}

void TestLogonThrottle::perComputerLimitSlidesWithTheMinute() {
    LogonThrottle t;
    for (int i = 0; i < LogonThrottle::kPerComputerPerMinute; ++i) {
        QCOMPARE(t.admit(1, 1000 + i), Verdict::Check);
        t.finished(1);
    }
    QCOMPARE(t.admit(1, 2000), Verdict::OverLimit);
    QCOMPARE(t.admit(1, 1000 + LogonThrottle::kWindowMs - 1), Verdict::OverLimit);
    QCOMPARE(t.admit(2, 2000), Verdict::Check);
    // A minute after the first attempt, its place is free again, and only its place.
    QCOMPARE(t.admit(1, 1000 + LogonThrottle::kWindowMs), Verdict::Check);
    t.finished(1);
    QCOMPARE(t.admit(1, 1000 + LogonThrottle::kWindowMs), Verdict::OverLimit);
}

void TestLogonThrottle::overallLimitCoversEveryComputer() {
    LogonThrottle t;
    for (int i = 0; i < LogonThrottle::kOverallPerMinute; ++i) {
        QCOMPARE(t.admit(100 + i, i), Verdict::Check);
    }
    QCOMPARE(t.admit(1, 100), Verdict::OverLimit);
    QCOMPARE(t.admit(1, LogonThrottle::kWindowMs + 100), Verdict::Check);
}

void TestLogonThrottle::checkNeverAnsweredStopsHoldingTheComputer() {
    LogonThrottle t;
    QCOMPARE(t.admit(1, 1000), Verdict::Check);  // its answer was dropped at a log-off
    QCOMPARE(t.admit(1, 1000 + LogonThrottle::kWindowMs - 1), Verdict::InProgress);
    QCOMPARE(t.admit(1, 1000 + LogonThrottle::kWindowMs), Verdict::Check);
    QCOMPARE(t.admit(1, 1001 + LogonThrottle::kWindowMs), Verdict::InProgress);
}

QTEST_GUILESS_MAIN(TestLogonThrottle)
#include "tst_logonthrottle.moc"

/*
 * Sets up a running test server with ten club computers driven by a client simulator, then floods
 * it with customer logons at a fixed rate and counts the rejections each computer got back. The
 * fixture does its setup before the timed loop starts: it enables the account system, adds one
 * account per computer, opens the simulator's links and permits logon on every computer. The stall
 * watch spans the whole flood.
 */
#include "bench/LogonFlood.h"

#include "accounts/zkaccounts.h"
#include "bench/Scale.h"
#include "bench/StallWatch.h"
#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "link/ClientAuthorization.h"
#include "link/ClientLink.h"
#include "protocol/Wire.h"
#include "support/ClubFixture.h"
#include "support/TestServer.h"
#include "zkclientsim/ClientSimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace zk::bench {
namespace {

constexpr int kComputers = 10;
constexpr int kLogonsPerSecond = 200;

struct FloodedClub : test::TestServer {
    test::TestDatabase db;
    test::ClubFixture fixture{db, kComputers};
    std::unique_ptr<ClientSimulator> simulator;

    FloodedClub() : TestServer(Time::Running) {
        db.store(QStringLiteral("AccountSystem\\bEnabled"), QStringLiteral("1"));
        for (int i = 1; i <= kComputers; ++i) {
            test::ClubFixture::addAccount(db, QStringLiteral("guest%1").arg(i),
                                          QStringLiteral("pw%1").arg(i), 100);
        }
        simulator =
            std::make_unique<ClientSimulator>(pairWithFreePorts(core().registry(), kComputers));
        logOn(db, QStringLiteral("t_staff"));
        if (!link().endpointOpen() || !simulator->start()) {
            qFatal("the logon flood cannot set up its club");
        }
        // Every flood logon carries a wrong password ("guess" where the account has "pw"), so
        // blocking after three failures is turned off for the whole run.
        server().accounts().bBlockIfLogonFailed3times = false;
        QVector<int> ids;
        for (int i = 0; i < club().computers().count(); ++i) {
            ids.append(club().computers().at(i).id);
        }
        server().authorization().allowLogon(ids);
    }
};

}  // namespace

void runLogonFlood() {
    FloodedClub club;
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    QTimer sender;
    sender.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sender, &QTimer::timeout, [&] {
        // Keep to the rate even when a timer fired late.
        const qint64 due = clock.elapsed() * kLogonsPerSecond / 1000;
        for (; sent < due; ++sent) {
            // Round-robin: logon 0 goes to computer 1, logon 9 to computer 10 and logon 10 back to
            // computer 1.
            const int computer = sent % kComputers + 1;
            club.simulator->logOn(computer, QStringLiteral("guest%1").arg(computer),
                                  QStringLiteral("guess%1").arg(sent));
        }
    });
    const int seconds = scaled(5, 1);
    const StallWatch watch;
    sender.start(5);
    // Pumps events in slices of at most 5 ms, so the sender timer and the simulator keep being
    // served until the scaled number of seconds has passed.
    while (clock.elapsed() < seconds * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    sender.stop();
    int answers = 0;
    for (int i = 1; i <= kComputers; ++i) {
        // Only password-failure answers are counted; a run where none came back marks the
        // benchmark failed.
        answers += int(club.simulator->receivedBy(i).filter(wire::kAuthFailedPass2).size());
    }
    std::printf(
        "Logon flood, %d logons a second from %d computers for %d s: %d sent, %d "
        "answered; longest stall of the window's thread %.1f ms (heartbeat every 1 ms)\n",
        kLogonsPerSecond, kComputers, seconds, sent, answers, watch.longestMs());
    if (answers == 0) {
        markFailed();
    }
}

}  // namespace zk::bench

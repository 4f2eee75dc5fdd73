#include "bench/DistantTick.h"

#include "assembly/ServerDesk.h"
#include "bench/BenchFigures.h"
#include "bench/DistantDatabase.h"
#include "bench/Scale.h"
#include "bench/StallWatch.h"
#include "club/TClub.h"
#include "console/frmMain.h"
#include "core/ZKServerCore.h"
#include "link/ClientLink.h"
#include "options/StoreKeys.h"
#include "support/ClubFixture.h"
#include "support/TestServer.h"
#include "zkclientsim/ClientSimulator.h"

#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace zk::bench {
namespace {

using namespace std::chrono_literals;

// A desk with its window, logged on through the relay, every computer running a session, the
// odd ones silent. The benchmark runs the ticks itself: the window's timer is stopped.
struct DistantClub : test::TestServer {
    test::TestDatabase db;
    test::ClubFixture fixture;
    DistantDatabase relay{db.server()};
    ServerDesk desk{server(), &ui};
    std::unique_ptr<ClientSimulator> simulator;

    explicit DistantClub(int computers) : TestServer(Time::Running), fixture(db, computers) {
        db.store(QString(store::kMaxComputers.name), QString::number(computers));
        simulator =
            std::make_unique<ClientSimulator>(pairWithFreePorts(core().registry(), computers));
        if (!relay.start()) {
            qFatal("the distant database's relay cannot listen");
        }
        qputenv("ZK_DATABASE", db.name().toUtf8());
        ConnectParams params = db.login(QStringLiteral("t_staff"));
        params.server = relay.server();
        logOn(params);
        desk.window().setTickRunning(false);
        if (!link().endpointOpen() || !simulator->start()) {
            qFatal("the distant tick cannot set up its club");
        }
        const TDateTime now = core().gateway().ServerNow();
        for (int i = 0; i < club().computers().count(); ++i) {
            TSession s;
            s.idComp = club().computers().at(i).id;
            s.idTarif = fixture.tariffId;
            s.payed = s.summa = 30 + i % 100;
            s.start = s.started = now;
            club().SessionFill(s, club().computers().at(i).vip);
            club().StartSession(s);
        }
        if (!ui.errors.isEmpty() || club().computers().count() != computers) {
            qFatal("the distant tick's club is not whole: %s", qPrintable(ui.errors.join(u'\n')));
        }
        for (int computer = 1; computer <= computers; computer += 2) {
            simulator->setSilent(computer, true);
        }
    }

    // Until the answers of a tick came and the database worker answered everything.
    void settle() {
        idleFor(150);
        for (int round = 0; round < 500 && core().gateway().worker().waiting() > 0; ++round) {
            idleFor(10);
        }
    }
};

struct TickFigures {
    Spread stall;
    Spread tick;
};

TickFigures play(int computers, std::chrono::milliseconds delay, int rounds) {
    DistantClub club(computers);
    club.relay.setDelay(delay);
    club.settle();
    std::vector<double> stalls;
    std::vector<double> ticks;
    for (int round = 0; round < rounds; ++round) {
        const StallWatch watch;
        QElapsedTimer clock;
        clock.start();
        club.core().tick();
        ticks.push_back(double(clock.nsecsElapsed()) / 1e6);
        club.settle();
        stalls.push_back(watch.longestMs());
    }
    if (!club.ui.errors.isEmpty()) {
        std::printf("  the ticks failed: %s\n", qPrintable(club.ui.errors.join(u'\n')));
        markFailed();
    }
    return {spreadOf(stalls), spreadOf(ticks)};
}

void print(const char* what, const TickFigures& f) {
    std::printf(
        "  %-44s stall median %6.1f ms, worst %6.1f ms; tick median %6.1f ms, worst %6.1f ms\n",
        what, f.stall.median, f.stall.worst, f.tick.median, f.tick.worst);
}

}  // namespace

void runDistantTick() {
    constexpr double kGoalMs = 20;
    const int computers = scaled(300, 12);
    const int nearComputers = scaled(100, 4);
    const int rounds = scaled(20, 3);
    std::printf(
        "Tick with a distant database: %d rounds, half the computers silent; goal: "
        "stall under %.0f ms at %d computers 5 ms away\n",
        rounds, kGoalMs, computers);
    const TickFigures distant = play(computers, 5ms, rounds);
    const TickFigures near = play(nearComputers, 0ms, rounds);
    print(qPrintable(QStringLiteral("%1 computers, database 5 ms away:").arg(computers)), distant);
    print(qPrintable(QStringLiteral("%1 computers, database at hand:").arg(nearComputers)), near);
    std::printf("  goal %s: worst stall %.1f ms at %d computers 5 ms away\n",
                distant.stall.worst < kGoalMs ? "met" : "NOT met", distant.stall.worst, computers);
}

}  // namespace zk::bench

/*
 * Measures how long the desk's window thread stalls during ticks when every database round trip
 * goes through a delaying relay. play() builds a DistantClub: a test server, a database with a
 * fixture, the relay in front of it, a desk logged on through the relay, and simulated computers
 * that each run a session. It then calls core().tick() by hand and waits in settle() after each
 * call. Each round records the tick call's own length and the longest stall seen over tick and
 * settle together, with the first tick after logon kept apart. runDistantTick() plays a large club
 * 5 ms away and a smaller one with no delay, and judges the goal on the distant club's worst
 * stall.
 */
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
#include <QThread>

#include <cstdio>
#include <memory>

namespace zk::bench {
namespace {

using namespace std::chrono_literals;

// The club computers are other machines: their simulation runs on a thread of its own, so that
// the window's thread measured here does the desk's work only.
class SimulatorThread {
public:
    // The thread must be running before on() is called, because a blocking queued call to an
    // object whose thread has no event loop would wait forever. The simulator is created, and
    // later destroyed, on that thread.
    explicit SimulatorThread(const SimulatorSettings& settings) {
        context_.moveToThread(&thread_);
        thread_.start();
        on([&] { simulator_ = std::make_unique<ClientSimulator>(settings); });
    }
    ~SimulatorThread() {
        // The simulator is destroyed on its own thread before that thread's loop is stopped.
        on([&] { simulator_.reset(); });
        thread_.quit();
        thread_.wait();
    }
    SimulatorThread(const SimulatorThread&) = delete;
    SimulatorThread& operator=(const SimulatorThread&) = delete;

    // Runs work with the simulator on its thread and waits for it.
    template <class Work>
    void on(Work work) {
        // BlockingQueuedConnection runs work in the thread's event loop and blocks the caller
        // until it returns, so lambdas that capture the caller's locals by reference stay valid.
        QMetaObject::invokeMethod(&context_, work, Qt::BlockingQueuedConnection);
    }
    ClientSimulator& simulator() { return *simulator_; }

private:
    QThread thread_;
    QObject context_;
    std::unique_ptr<ClientSimulator> simulator_;
};

// A desk with its window, logged on through the relay, every computer running a session, the
// odd ones silent. The benchmark runs the ticks itself: the window's timer is stopped.
struct DistantClub : test::TestServer {
    test::TestDatabase db;
    test::ClubFixture fixture;
    // Members are built in declaration order, so db already exists when the relay reads its server
    // address.
    DistantDatabase relay{db.server()};
    ServerDesk desk{server(), &ui};
    std::unique_ptr<SimulatorThread> computers;

    explicit DistantClub(int count) : TestServer(Time::Running), fixture(db, count) {
        db.store(QString(store::kMaxComputers.name), QString::number(count));
        computers = std::make_unique<SimulatorThread>(pairWithFreePorts(core().registry(), count));
        if (!relay.start()) {
            qFatal("the distant database's relay cannot listen");
        }
        qputenv("ZK_DATABASE", db.name().toUtf8());
        ConnectParams params = db.login(QStringLiteral("t_staff"));
        // The logon goes to the relay and not to the database, so every query on the desk's
        // connection pays the delay both ways.
        params.server = relay.server();
        logOn(params);
        // With the timer stopped, ticks happen only through the explicit tick() calls in play().
        desk.window().setTickRunning(false);
        bool started = false;
        computers->on([&] { started = computers->simulator().start(); });
        if (!link().endpointOpen() || !started) {
            qFatal("the distant tick cannot set up its club");
        }
        const TDateTime now = core().gateway().ServerNow();
        for (int i = 0; i < club().computers().count(); ++i) {
            TSession s;
            s.idComp = club().computers().at(i).id;
            s.idTarif = fixture.tariffId;
            // Amounts vary by computer: computer 0 pays 30, computer 7 pays 37, computer 105 pays
            // 35.
            s.payed = s.summa = 30 + i % 100;
            s.start = s.started = now;
            club().SessionFill(s, club().computers().at(i).vip);
            club().StartSession(s);
        }
        if (!ui.errors.isEmpty() || club().computers().count() != count) {
            qFatal("the distant tick's club is not whole: %s", qPrintable(ui.errors.join(u'\n')));
        }
        computers->on([&] {
            // Computers are numbered from 1, so 1, 3, 5 and so on go silent, which is half the
            // club when the count is even.
            for (int computer = 1; computer <= count; computer += 2) {
                computers->simulator().setSilent(computer, true);
            }
        });
    }

    // Until the answers of a tick came and the database worker answered everything.
    void settle() {
        idleFor(150);
        // At most 500 more waits of 10 ms, about five seconds, while the database worker still has
        // work queued.
        for (int round = 0; round < 500 && core().gateway().worker().waiting() > 0; ++round) {
            idleFor(10);
        }
    }
};

struct TickFigures {
    Spread stall;
    Spread tick;
    // Calls on the window's own connection during the ticks and the answers they wait for.
    quint64 windowCalls = 0;
    // The first tick after the logon fills and measures every cell of the list once.
    double firstStall = 0;
};

TickFigures play(int computers, std::chrono::milliseconds delay, int rounds) {
    DistantClub club(computers);
    // The logon itself ran with no delay; from here on, each chunk read by the relay is held.
    club.relay.setDelay(delay);
    club.settle();
    std::vector<double> stalls;
    std::vector<double> ticks;
    double firstStall = 0;
    {
        const StallWatch watch;
        club.core().tick();
        club.settle();
        firstStall = watch.longestMs();
    }
    // Read after the first tick, so windowCalls covers only the measured rounds.
    const quint64 callsBefore = club.core().gateway().callsMade();
    for (int round = 0; round < rounds; ++round) {
        const StallWatch watch;
        QElapsedTimer clock;
        clock.start();
        club.core().tick();
        // Only the synchronous tick() call is timed; answers arriving during settle() count toward
        // the stall, not toward the tick.
        ticks.push_back(double(clock.nsecsElapsed()) / 1e6);
        club.settle();
        stalls.push_back(watch.longestMs());
    }
    if (!club.ui.errors.isEmpty()) {
        std::printf("  the ticks failed: %s\n", qPrintable(club.ui.errors.join(u'\n')));
        markFailed();
    }
    return {spreadOf(stalls), spreadOf(ticks), club.core().gateway().callsMade() - callsBefore,
            firstStall};
}

void print(const char* what, const TickFigures& f) {
    std::printf(
        "  %-44s stall median %6.1f ms, worst %6.1f ms; tick median %6.1f ms, worst %6.1f ms; "
        "calls on the window's connection %llu; the first tick after the logon %.1f ms\n",
        what, f.stall.median, f.stall.worst, f.tick.median, f.tick.worst,
        static_cast<unsigned long long>(f.windowCalls), f.firstStall);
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
    // The two clubs are built one after the other, and each is torn down when its play() returns.
    const TickFigures near = play(nearComputers, 0ms, rounds);
    print(qPrintable(QStringLiteral("%1 computers, database 5 ms away:").arg(computers)), distant);
    print(qPrintable(QStringLiteral("%1 computers, database at hand:").arg(nearComputers)), near);
    std::printf("  goal %s: worst stall %.1f ms at %d computers 5 ms away\n",
                distant.stall.worst < kGoalMs ? "met" : "NOT met", distant.stall.worst, computers);
}

}  // namespace zk::bench

// Speed of the work the 5-second tick repeats: what money buys on a tariff, and a full reload
// of a busy club against a real database. Run through scripts/bench.sh.
#include "assembly/ServerDesk.h"
#include "bench/DatagramFlood.h"
#include "bench/DistantTick.h"
#include "bench/FollowLatency.h"
#include "bench/GateBench.h"
#include "bench/RelayBench.h"
#include "bench/ReportBench.h"
#include "bench/Scale.h"
#include "bench/UnlockBench.h"
#include "club/TClub.h"
#include "console/frmMain.h"
#include "core/ZKServerCore.h"
#include "link/ClientLink.h"
#include "support/ClubFixture.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"
#include "tariffs/TariffEngine.h"
#include "zkclientsim/ClientSimulator.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <chrono>
#include <cstdio>

using namespace zk;
using namespace zk::test;

namespace {

// Ten variants: a day price, evening and night windows across midnight, weekend prices,
// conditions and a packet.
TTarif tenVariants() {
    const struct {
        const char* from;
        const char* to;
        double cost;
        const char* days;
        const char* condition;
        bool packet;
    } rows[] = {
        {"0:00", "0:00", 60, "1234567", "", false},
        {"8:00", "12:00", 40, "12345", "", false},
        {"18:00", "2:00", 50, "12345", "", false},
        {"22:00", "8:00", 30, "1234567", ">=/120", false},
        {"10:00", "18:00", 45, "67", "", false},
        {"12:00", "14:00", 35, "12345", "=/60", false},
        {"0:00", "0:00", 55, "67", ">=/180", false},
        {"14:00", "17:00", 42, "1234567", ">=/90", false},
        {"6:00", "9:00", 38, "1234567", "", false},
        {"22:00", "6:00", 120, "1234567", "", true},
    };
    TTarif t;
    t.id = 1;
    t.roundtime = 60;
    t.roundmoney = 0.1;
    int id = 1;
    for (const auto& r : rows) {
        TTarifVariants v;
        v.id = id++;
        v.start = parseTimeOfDay(QLatin1String(r.from));
        v.stop = parseTimeOfDay(QLatin1String(r.to));
        v.cost = r.cost;
        v.daysOfWeek = QLatin1String(r.days);
        v.setCondition(QLatin1String(r.condition));
        v.ispacket = r.packet;
        v.deriveEndDays();
        t.variants.append(v);
    }
    return t;
}

const TTarif kTariff = tenVariants();
const TDateTime kStart = TDateTime::encode(2026, 12, 14, 16, 47, 13);
constexpr double kMoney = 150;  // about three hours from late afternoon

void BM_EndForMoneyFast(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(EndForMoney(kTariff, kMoney, kStart));
    }
}
BENCHMARK(BM_EndForMoneyFast)->Unit(benchmark::kMicrosecond);

void BM_EndForMoneyReference(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(EndForMoneyReference(kTariff, kMoney, kStart));
    }
}
BENCHMARK(BM_EndForMoneyReference)->Unit(benchmark::kMicrosecond);

// A club of 100 computers, every one running a money session bought by sum.
struct BusyClub : TestServer {
    TestDatabase db;
    ClubFixture fixture{db, 100, 10};
    ZKServerCore& core = TestServer::core();
    TClub& club = TestServer::club();
    ClientLink& link = TestServer::link();
    ServerDesk desk{server(), &ui};
    TformMain& window = desk.window();
    std::unique_ptr<ClientSimulator> simulator;

    BusyClub() : TestServer(Time::Running) {
        const SimulatorSettings sim = pairWithFreePorts(core.registry(), 100);
        simulator = std::make_unique<ClientSimulator>(sim);
        logOn(db, QStringLiteral("t_staff"));
        if (!link.endpointOpen()) {
            qFatal("cannot log on to the benchmark database");
        }
        const TDateTime now = core.gateway().ServerNow();
        for (int i = 0; i < club.computers().count(); ++i) {
            TSession s;
            s.idComp = club.computers().at(i).id;
            s.idTarif = fixture.tariffId;
            s.payed = s.summa = 30 + i;
            // A staff login may only start a session at the database's present moment.
            s.start = s.started = now;
            club.SessionFill(s, club.computers().at(i).vip);
            club.StartSession(s);
        }
        if (!ui.errors.isEmpty()) {
            qFatal("%s", qPrintable(ui.errors.join(u'\n')));
        }
        if (!simulator->start()) {
            qFatal("the simulator cannot bind its addresses");
        }
        club.ReloadSessions();
        window.RedrawComputerList();
        settle();
    }

    // Lets the datagrams of a tick arrive and be answered; false when some never came.
    bool settle(int expected = 0) {
        for (int round = 0; round < 400; ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (expected > 0 && simulator->received().size() >= expected) {
                break;
            }
        }
        for (int round = 0; round < 40; ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return simulator->received().size() >= expected;
    }
};

BusyClub& busyClub() {
    static BusyClub* club = new BusyClub;  // built once, kept for the run
    return *club;
}

void BM_ReloadHundredBusy(benchmark::State& state) {
    BusyClub& club = busyClub();
    for (auto _ : state) {
        club.club.ReloadSessions();
    }
    int busy = 0;
    for (int i = 0; i < club.club.computers().count(); ++i) {
        busy += club.club.computers().at(i).busy;
    }
    state.counters["busy"] = busy;
}
BENCHMARK(BM_ReloadHundredBusy)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One whole 5-second tick of the window with 100 busy simulated computers: the marks, about
// 500 datagrams, the warning, the reload and the redraw. Between ticks (not timed) the
// simulator takes every datagram and answers the pings, and the server reads the answers.
void BM_TickHundredBusy(benchmark::State& state) {
    BusyClub& club = busyClub();
    int lost = 0;
    for (auto _ : state) {
        club.core.tick();
        state.PauseTiming();
        club.simulator->clearReceived();
        if (!club.settle(400)) {
            lost += 400 - int(club.simulator->received().size());  // only ever a shortfall
        }
        state.ResumeTiming();
    }
    int linked = 0;
    for (int i = 0; i < club.club.computers().count(); ++i) {
        linked += club.club.computers().at(i).linked;
    }
    state.counters["linked"] = linked;
    state.counters["lost"] = lost;
}
BENCHMARK(BM_TickHundredBusy)->Unit(benchmark::kMillisecond)->Iterations(50);

template <class F>
double microsecondsOf(F work, int rounds) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        work();
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
               .count() /
           rounds;
}

void compareEndForMoney() {
    const double fast =
        microsecondsOf([] { benchmark::DoNotOptimize(EndForMoney(kTariff, kMoney, kStart)); }, 200);
    const double reference = microsecondsOf(
        [] { benchmark::DoNotOptimize(EndForMoneyReference(kTariff, kMoney, kStart)); }, 20);
    const bool same =
        EndForMoney(kTariff, kMoney, kStart) == EndForMoneyReference(kTariff, kMoney, kStart);
    std::printf(
        "EndForMoney on ten variants: fast %.1f us, minute-by-minute %.1f us, ratio %.0fx%s\n",
        fast, reference, reference / fast, same ? "" : " (RESULTS DIFFER)");
    if (!same) {
        bench::markFailed();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("ZK_STAGE_DIR")) {
        qputenv("ZK_STAGE_DIR", ZK_STAGE_DIR_DEFAULT);
    }
    QApplication app(argc, argv);
    // Reads --help and the benchmark flags before any work, so that asking for help runs nothing.
    benchmark::Initialize(&argc, argv);
    // The language table writes the keys it lacks to a scratch folder, never where we started.
    if (!loadTestLanguage()) {
        std::fprintf(stderr,
                     "cannot read the staged ZKServer.lng (build the zk_language target)\n");
        return 1;
    }
    if (bench::chosen("endformoney")) {
        compareEndForMoney();
    }
    if (bench::chosen("relay")) {
        bench::runRelayBench();
    }
    if (bench::chosen("gate")) {
        bench::runGateBench();
    }
    if (!TestDatabase::available()) {
        std::printf("no test cluster: the reload benchmark needs scripts/bench.sh\n");
        benchmark::RunSpecifiedBenchmarks("EndForMoney");
        bench::markFailed();
    } else {
        // Before the busy club of the reload benchmarks exists: its ticks run on the same thread
        // and would count as the stalls of the flood and the distant tick.
        const struct {
            const char* name;
            void (*run)();
        } withDatabase[] = {
            {"flood", bench::runDatagramFlood},
            {"distanttick", bench::runDistantTick},
            {"follow", bench::runFollowLatency},
            {"reload", [] { benchmark::RunSpecifiedBenchmarks(); }},
            {"report", bench::runReportBench},
            {"unlock", bench::runUnlockBench},
        };
        for (const auto& b : withDatabase) {
            if (bench::chosen(b.name)) {
                b.run();
            }
        }
    }
    benchmark::Shutdown();
    if (bench::anyFailed()) {
        std::printf("a benchmark's check failed: see above\n");
        return 1;
    }
    return 0;
}

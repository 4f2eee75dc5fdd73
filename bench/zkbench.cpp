// Speed of the work the 5-second tick repeats: what money buys on a tariff, and a full reload
// of a busy club against a real database. Run through scripts/bench.sh.
#include "ClubFixture.h"
#include "FakeUi.h"
#include "TClub.h"
#include "TariffEngine.h"
#include "ZKServerCore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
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
struct BusyClub {
    TestDatabase db;
    ClubFixture fixture{db, 100, 10};
    QTemporaryDir home;
    SystemClock clock;
    RecordingBeeper beeper;
    ZKServerCore core{clock, ZkRegistry(home.filePath(QStringLiteral("z.conf"))), beeper};
    TClub club{core};
    FakeUi ui;

    BusyClub() {
        qputenv("ZK_DATABASE", db.name().toUtf8());
        core.setUi(&ui);
        const ConnectParams login = db.login(QStringLiteral("t_staff"));
        if (!core.tryLogon({login.user, login.password, login.server})) {
            qFatal("cannot log on to the benchmark database");
        }
        core.runAction(QStringLiteral("evLogon"));
        club.computers().LoadComputers(core.gateway(), core.console());
        club.tariffs().LoadTarifs(core.gateway(), core.console());
        const TDateTime now = core.gateway().ServerNow();
        for (int i = 0; i < club.computers().count(); ++i) {
            TSession s;
            s.idComp = club.computers().at(i).id;
            s.idTarif = fixture.tariffId;
            s.payed = s.summa = 30 + i;
            s.start = s.started = now - 10 * TDateTime::kMinute;
            club.SessionFill(s, club.computers().at(i).vip);
            club.StartSession(s);
        }
        if (!ui.errors.isEmpty()) {
            qFatal("%s", qPrintable(ui.errors.join(u'\n')));
        }
    }
};

void BM_ReloadHundredBusy(benchmark::State& state) {
    static BusyClub* club = new BusyClub;  // built once, kept for the run
    for (auto _ : state) {
        club->club.ReloadSessions();
    }
    int busy = 0;
    for (int i = 0; i < club->club.computers().count(); ++i) {
        busy += club->club.computers().at(i).busy;
    }
    state.counters["busy"] = busy;
}
BENCHMARK(BM_ReloadHundredBusy)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double fast =
        microsecondsOf([] { benchmark::DoNotOptimize(EndForMoney(kTariff, kMoney, kStart)); }, 200);
    const double reference = microsecondsOf(
        [] { benchmark::DoNotOptimize(EndForMoneyReference(kTariff, kMoney, kStart)); }, 20);
    const bool same =
        EndForMoney(kTariff, kMoney, kStart) == EndForMoneyReference(kTariff, kMoney, kStart);
    std::printf(
        "EndForMoney on ten variants: fast %.1f us, minute-by-minute %.1f us, ratio %.0fx%s\n",
        fast, reference, reference / fast, same ? "" : " (RESULTS DIFFER)");
    benchmark::Initialize(&argc, argv);
    if (!TestDatabase::available()) {
        std::printf("no test cluster: the reload benchmark needs scripts/bench.sh\n");
        benchmark::RunSpecifiedBenchmarks("EndForMoney");
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}

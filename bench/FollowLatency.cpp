/*
 * Times how quickly the logged-on desk, and one simulated club computer, notice changes committed
 * on a separate superuser connection. FollowingDesk sets up a three-computer club, the desk logged
 * on as staff, and that second connection. runFollowLatency() then alternates a tariff-variant
 * price update with a client-option update in the registry table. Each wait runs the event loop a
 * millisecond at a time until the change follower has fired and the desk's own data holds the new
 * value, and it gives up after five seconds. Samples that never arrive count as lost and fail the
 * run.
 */
#include "bench/FollowLatency.h"

#include "bench/BenchFigures.h"
#include "bench/Scale.h"
#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "db/DbConnection.h"
#include "link/ClientLink.h"
#include "options/StoreKeys.h"
#include "protocol/Wire.h"
#include "support/ClubFixture.h"
#include "support/TestServer.h"
#include "zkclientsim/ClientSimulator.h"

#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace zk::bench {
namespace {

constexpr int kComputers = 3;
// The limit for each wait; a change not seen within it counts as lost.
constexpr qint64 kGiveUpMs = 5000;

struct FollowingDesk : test::TestServer {
    test::TestDatabase db;
    test::ClubFixture fixture{db, kComputers};
    std::unique_ptr<ClientSimulator> simulator;
    // The management's side: a connection of its own that commits each change.
    DbConnection office;
    int variantId = 0;

    FollowingDesk() : TestServer(Time::Running) {
        simulator =
            std::make_unique<ClientSimulator>(pairWithFreePorts(core().registry(), kComputers));
        logOn(db, QStringLiteral("t_staff"));
        if (!link().endpointOpen() || !simulator->start()) {
            qFatal("the follow benchmark cannot set up its club");
        }
        test::openAsSuperuser(office, db.name());
        // The lowest variant id of the fixture's tariff is the one whose price gets changed.
        variantId =
            db.admin(QStringLiteral("SELECT min(id) FROM tarifsvariants WHERE idtarifs = $1"),
                     {QString::number(fixture.tariffId)})
                .toInt();
        idleFor(300);  // the announcements of the set-up are read
    }

    bool deskHasPrice(double cost) {
        for (int t = 0; t < club().tariffs().count(); ++t) {
            for (const TTarifVariants& v : club().tariffs().at(t).variants) {
                if (v.id == variantId) {
                    // Returns at the first variant with that id. A variant the desk does not list
                    // at all gives false, so the wait goes on.
                    return v.cost == cost;
                }
            }
        }
        return false;
    }
};

// Milliseconds from the change's commit until `arrived` holds; -1 when it never did.
double millisecondsUntil(const std::function<void()>& change,
                         const std::function<bool()>& arrived) {
    QElapsedTimer clock;
    clock.start();
    // The clock starts before the change, so the figure includes the commit itself.
    change();
    while (!arrived()) {
        if (clock.elapsed() > kGiveUpMs) {
            return -1;
        }
        idleFor(1);
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

void print(const char* what, const std::vector<double>& samples) {
    const Spread s = spreadOf(samples);
    std::printf("  %-46s median %6.1f ms, worst %6.1f ms\n", what, s.median, s.worst);
}

}  // namespace

void runFollowLatency() {
    const int changes = scaled(20, 3);
    FollowingDesk desk;
    bool followed = false;
    QObject::connect(&desk.core().changeFollower(), &ChangeFollower::followed,
                     [&followed] { followed = true; });
    // When the option awaited reached the first club computer, from the change's commit.
    QElapsedTimer sinceChange;
    QString awaited;
    double atComputer = -1;
    QObject::connect(desk.simulator.get(), &ClientSimulator::messageReceived,
                     [&](int computer, const QString& message) {
                         // Only the first matching message to computer 1 after each reset of
                         // atComputer is timed.
                         if (computer == 1 && atComputer < 0 && message.contains(awaited)) {
                             atComputer = double(sinceChange.nsecsElapsed()) / 1e6;
                         }
                     });
    std::vector<double> priceAtDesk;
    std::vector<double> optionAtDesk;
    std::vector<double> optionAtComputer;
    int lost = 0;
    // A -1 from a timed-out wait is counted as lost instead of becoming a sample.
    const auto keep = [&lost](std::vector<double>& samples, double ms) {
        if (ms < 0) {
            ++lost;
        } else {
            samples.push_back(ms);
        }
    };
    const QByteArray optionKey(store::kClientAuthorizeSeconds.name.data(),
                               store::kClientAuthorizeSeconds.name.size());
    for (int n = 0; n < changes; ++n) {
        // A new price every round (61, 62, and so on), so each update really changes the value and
        // an earlier round cannot satisfy the wait.
        const double cost = 61 + n;
        // Reset so that a follow signal from an earlier change is not taken for this one.
        followed = false;
        keep(priceAtDesk,
             millisecondsUntil(
                 [&] {
                     desk.office.query(
                         QStringLiteral("UPDATE tarifsvariants SET cost = $1 WHERE id = $2"),
                         {QByteArray::number(cost), QByteArray::number(desk.variantId)});
                 },
                 [&] { return followed && desk.deskHasPrice(cost); }));

        const int seconds = 46 + n;
        // The text the computer must receive: the option's wire prefix and name, followed by =46
        // in the first round.
        awaited =
            wire::kOptionPrefix + wire::option::kAuthorizeSeconds + u'=' + QString::number(seconds);
        atComputer = -1;
        followed = false;
        keep(optionAtDesk, millisecondsUntil(
                               [&] {
                                   // Started inside the change, just before the UPDATE, so the
                                   // computer's time counts from the same moment as the desk's.
                                   sinceChange.start();
                                   desk.office.query(QStringLiteral("UPDATE registry SET value = "
                                                                    "$1 WHERE key = $2"),
                                                     {QByteArray::number(seconds), optionKey});
                               },
                               [&] {
                                   return followed &&
                                          desk.core().clientOptions().nAuthorizationSeconds ==
                                              seconds;
                               }));
        // The desk may see the option before the computer does; whatever is left of the five
        // seconds, counted from the change, is given to the computer.
        while (atComputer < 0 && sinceChange.elapsed() < kGiveUpMs) {
            idleFor(1);
        }
        keep(optionAtComputer, atComputer);
    }
    std::printf("Following the office's changes: %d changes each, goal under 1000 ms\n", changes);
    print("a tariff price read anew by the desk:", priceAtDesk);
    print("a client option read anew by the desk:", optionAtDesk);
    print("the option received by a club computer:", optionAtComputer);
    const double worst = std::max({spreadOf(priceAtDesk).worst, spreadOf(optionAtDesk).worst,
                                   spreadOf(optionAtComputer).worst});
    std::printf("  goal %s: worst %.1f ms, %d changes never arrived\n",
                lost == 0 && worst < 1000 ? "met" : "NOT met", worst, lost);
    // Only lost changes mark the run failed; a worst time above a second is printed as not met but
    // does not fail the run.
    if (lost > 0) {
        markFailed();
    }
}

}  // namespace zk::bench

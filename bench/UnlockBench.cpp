#include "bench/UnlockBench.h"

#include "bench/Scale.h"
#include "club/TClub.h"
#include "commands/SessionCommands.h"
#include "core/ZKServerCore.h"
#include "link/ClientLink.h"
#include "support/ClubFixture.h"
#include "support/TestServer.h"
#include "zkcl/XDisplay.h"
#include "zkcl/ZkclProcess.h"
#include "zkclientsim/ClientSimulator.h"

#include <QElapsedTimer>
#include <QtTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace zk::bench {
namespace {

using namespace zk::test;
using namespace zk::cl::test;

constexpr qint64 kGiveUpMs = 5000;

// Whether the window is on the screen, asked of the X server itself.
bool viewable(xcb_connection_t* x, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr);
    const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return shown;
}

// Milliseconds from `act` until the window's state is `shown`; -1 when it never got there.
double until(xcb_connection_t* x, xcb_window_t window, bool shown,
             const std::function<void()>& act) {
    QElapsedTimer clock;
    clock.start();
    act();
    while (viewable(x, window) != shown) {
        if (clock.elapsed() > kGiveUpMs) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

void print(const QString& what, std::vector<double> ms, int targetMs) {
    std::sort(ms.begin(), ms.end());
    const bool failed = !ms.empty() && ms.front() < 0;
    if (ms.empty() || failed) {
        std::printf("%s: did not happen within %lld ms\n", qPrintable(what), kGiveUpMs);
        markFailed();
        return;
    }
    std::printf(
        "%s over %zu rounds: median %.1f ms, 90th percentile %.1f ms, longest %.1f ms "
        "(target: under %d ms)\n",
        qPrintable(what), ms.size(), ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back(),
        targetMs);
}

// One round of measurements; with a club key the computer is marked for a signed link and its
// client holds the key, so every datagram both ways is sealed and checked.
void measure(const QString& clubKey) {
    const QString link =
        clubKey.isEmpty() ? QStringLiteral("unsigned link") : QStringLiteral("signed link");
    TestServer server(TestServer::Time::Running);
    TestDatabase db;
    ClubFixture fixture(db, 1);
    if (!clubKey.isEmpty()) {
        db.admin(QStringLiteral("INSERT INTO linkkey (key) VALUES (decode($1, 'base64'))"),
                 {clubKey});
        db.admin(QStringLiteral("UPDATE computers SET signedlink = 1"));
    }
    const SimulatorSettings ports = pairWithFreePorts(server.core().registry(), 1);
    server.logOn(db, QStringLiteral("t_staff"));

    XDisplay display;
    if (!display.error().isEmpty()) {
        std::printf("unlock benchmark: %s\n", qPrintable(display.error()));
        markFailed();
        return;
    }
    ZkclProcess::Setup setup;
    setup.display = display.name();
    setup.address = QStringLiteral("127.0.0.2");
    setup.port = ports.clientPort;
    setup.serverPort = ports.serverPort;
    setup.clubKey = clubKey;
    ZkclProcess client(setup);
    TComputer& computer = server.club().computers().at(0);
    // A client with the key speaks only once the desk's first sealed datagram told it the desk's
    // start. The lock shows before the client listens, so the desk tells it again until it
    // answers, as its tick does.
    const bool started = client.start() && client.waitForLine(QStringLiteral("screen: locked"));
    QElapsedTimer sinceTold;
    const auto told = [&] {
        if (!sinceTold.isValid() || sinceTold.elapsed() >= 200) {
            server.link().NotifyClients();
            sinceTold.start();
        }
        return computer.extendedInfo[1] != QLatin1String("...");
    };
    if (!started || !QTest::qWaitFor(told, 10000)) {
        std::printf("unlock benchmark: the client did not start:\n%s\n", qPrintable(client.log()));
        markFailed();
        return;
    }
    const QStringList ids = display
                                .xdotool({QStringLiteral("search"), QStringLiteral("--name"),
                                          QStringLiteral("^zkcl lock$")})
                                .split(u'\n', Qt::SkipEmptyParts);
    xcb_connection_t* x = xcb_connect(display.name().toLatin1().constData(), nullptr);
    if (ids.isEmpty() || xcb_connection_has_error(x)) {
        std::printf("unlock benchmark: no lock window found\n");
        xcb_disconnect(x);
        markFailed();
        return;
    }
    const auto window = xcb_window_t(ids.first().toUInt());

    std::vector<double> unlock;
    std::vector<double> lock;
    for (int round = 0, rounds = scaled(20, 2); round < rounds; ++round) {
        QTest::qWait(200);
        unlock.push_back(until(x, window, false, [&] {
            TSession s;
            s.idComp = computer.id;
            s.idTarif = fixture.tariffId;
            s.payed = s.summa = 30;
            s.start = server.core().gateway().ServerNow();
            s.stop = s.start + 30 * TDateTime::kMinute;
            server.server().commands().start(s);
        }));
        QTest::qWait(200);
        lock.push_back(until(x, window, true, [&] { server.server().commands().stop(computer); }));
    }
    xcb_disconnect(x);
    // Signing must not cost the customer a noticeable wait.
    const int targetMs = clubKey.isEmpty() ? 300 : 50;
    print(QStringLiteral("Operator's start to the lock window gone, %1").arg(link), unlock,
          targetMs);
    print(QStringLiteral("Operator's stop to the lock window shown, %1").arg(link), lock, targetMs);
}

}  // namespace

void runUnlockBench() {
    measure(QString());
    // Any 32 bytes do: the benchmark's club key is its own.
    measure(QStringLiteral("YmVuY2htYXJrIGNsdWIga2V5IG9mIDMyIGJ5dGVzISE="));
}

}  // namespace zk::bench

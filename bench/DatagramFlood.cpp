/*
 * Floods a test club's desk with datagrams from simulated computers, one kind at a time, and
 * measures what that costs. FloodedClub builds an in-process server with nine computers that may
 * log on, plus a database whose pending calls settle() waits out. For each entry of kFloods, a
 * precise timer sends at a fixed total rate under a StallWatch; the run then settles and reads the
 * row counts and resident memory again. Failing checks call markFailed().
 */
#include "bench/DatagramFlood.h"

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

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace zk::bench {
namespace {

constexpr int kComputers = 9;
// The total rate across all computers, which the timer hands out round-robin.
constexpr int kPerSecond = 200;
constexpr int kReportItems = 64;

// The resident memory of this process in KiB, as the kernel counts it.
qint64 residentKiB() {
    // Reads the VmRSS line, e.g. "VmRSS:   123456 kB" yields 123456; returns 0 when the file
    // cannot be opened or has no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// Turns the event loop for `ms`, idle between events as a window's thread is.
void idleFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct FloodedClub : test::TestServer {
    test::TestDatabase db;
    test::ClubFixture fixture{db, kComputers};
    std::unique_ptr<ClientSimulator> simulator;

    // Allowing logons for every computer and setting up the simulator come after the desk has
    // logged on as staff.
    FloodedClub() : TestServer(Time::Running) {
        db.store(QStringLiteral("AccountSystem\\bEnabled"), QStringLiteral("1"));
        db.store(QStringLiteral("ActivateHardwareControl"), QStringLiteral("1"));
        for (int i = 1; i <= kComputers; ++i) {
            test::ClubFixture::addAccount(db, QStringLiteral("guest%1").arg(i),
                                          QStringLiteral("pw%1").arg(i), 100);
        }
        // The simulated computers are paired with free ports through the server core's own
        // registry, so both sides use the same ports.
        simulator =
            std::make_unique<ClientSimulator>(pairWithFreePorts(core().registry(), kComputers));
        logOn(db, QStringLiteral("t_staff"));
        // qFatal aborts the whole benchmark if the endpoint or the simulator did not come up.
        if (!link().endpointOpen() || !simulator->start()) {
            qFatal("the datagram flood cannot set up its club");
        }
        // Cleared so that the repeated wrong passwords of the last flood do not get accounts
        // blocked.
        server().accounts().bBlockIfLogonFailed3times = false;
        QVector<int> ids;
        for (int i = 0; i < club().computers().count(); ++i) {
            ids.append(club().computers().at(i).id);
        }
        server().authorization().allowLogon(ids);
    }

    // What the database holds of hardware changes and log lines.
    int rows(const char* table) const {
        // The table name is pasted into the SQL, so callers pass only fixed names.
        return db.admin(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toInt();
    }

    // Until the desk has read what came and the database worker has answered everything.
    void settle() {
        // Always idles at least once for 50 ms, so datagrams already sent get read; it then
        // repeats while the database worker still has calls waiting, and aborts after a minute.
        QElapsedTimer waited;
        waited.start();
        do {
            idleFor(50);
            if (waited.elapsed() > 60000) {
                qFatal("the database worker did not get through its calls in a minute");
            }
        } while (core().gateway().worker().waiting() > 0);
    }
};

// What must hold after a flood, beyond the figures.
enum class Check { None, NothingWritten, Answered };

struct Flood {
    const char* kind;
    Check check;
    std::function<void(ClientSimulator&, int computer, int sent)> send;
};

// Every item carries `sent`, so each report differs from the one before in all 64 items, e.g. sent
// 5 gives "ITEM0=value 5;ITEM1=value 5;…".
QString changingReport(int sent) {
    QString report;
    for (int item = 0; item < kReportItems; ++item) {
        report += QStringLiteral("ITEM%1=value %2;").arg(item).arg(sent);
    }
    return report;
}

const Flood kFloods[] = {
    {"hardware reports nobody asked for", Check::NothingWritten,
     [](ClientSimulator& sim, int computer, int sent) {
         sim.send(computer, wire::assign(wire::kRetGetHardware) + changingReport(sent));
     }},
    {"task lists nobody asked for", Check::None,
     [](ClientSimulator& sim, int computer, int sent) {
         sim.send(computer, wire::assign(wire::kRetTasksList) +
                                QStringLiteral("C:\\game%1.exe/C:\\chat.exe/").arg(sent));
     }},
    {"info texts", Check::None,
     [](ClientSimulator& sim, int computer, int sent) {
         sim.send(computer, wire::assign(wire::kRetInfo) + QStringLiteral("note %1").arg(sent));
     }},
    {"restarting", Check::None,
     [](ClientSimulator& sim, int computer, int) { sim.send(computer, wire::kRestarting); }},
    {"logons with wrong passwords", Check::Answered,
     [](ClientSimulator& sim, int computer, int sent) {
         // Computer n logs on as guestn, an account the fixture created, with a password that
         // never matches.
         sim.logOn(computer, QStringLiteral("guest%1").arg(computer),
                   QStringLiteral("guess%1").arg(sent));
     }},
};

}  // namespace

void runDatagramFlood() {
    FloodedClub club;
    club.settle();
    const int seconds = scaled(8, 1);
    std::printf(
        "Datagram flood: %d computers, %d datagrams a second of each kind for %d s; "
        "goals: stall under 20 ms, no rows for what nobody asked, flat memory\n",
        kComputers, kPerSecond, seconds);
    for (const Flood& flood : kFloods) {
        // Cleared per flood, so the Answered check counts only this flood's replies.
        club.simulator->clearReceived();
        // Counts are taken before and after, so the figures show only what this flood added.
        const int historyBefore = club.rows("hardwarehistory");
        const int logBefore = club.rows("logs");
        const qint64 memoryBefore = residentKiB();
        QElapsedTimer clock;
        clock.start();
        int sent = 0;
        QTimer sender;
        sender.setTimerType(Qt::PreciseTimer);
        // Fires every 5 ms but sends by elapsed time: at 1237 ms, 247 should be out, so a late
        // tick sends all that are missing.
        QObject::connect(&sender, &QTimer::timeout, [&] {
            // Keep to the rate even when a timer fired late.
            const qint64 due = clock.elapsed() * kPerSecond / 1000;
            for (; sent < due; ++sent) {
                // Computers take turns from 1 to 9.
                flood.send(*club.simulator, sent % kComputers + 1, sent);
            }
        });
        double stall = 0;
        {
            // The watch spans both the sending and the settle, and the longest stall is read
            // before it goes out of scope.
            const StallWatch watch;
            sender.start(5);
            idleFor(seconds * 1000);
            sender.stop();
            club.settle();
            stall = watch.longestMs();
        }
        const int history = club.rows("hardwarehistory") - historyBefore;
        const int logLines = club.rows("logs") - logBefore;
        // The growth can be negative, hence %+lld.
        const qint64 growth = residentKiB() - memoryBefore;
        std::printf(
            "  %-34s %5d sent: longest stall %5.1f ms, %d hardware rows, %d log lines, "
            "memory %+lld KiB\n",
            flood.kind, sent, stall, history, logLines, static_cast<long long>(growth));
        // Only the hardware history is checked for this kind; log lines are printed, not judged.
        if (flood.check == Check::NothingWritten && history != 0) {
            std::printf("  reports nobody asked for were written\n");
            markFailed();
        }
        if (flood.check == Check::Answered) {
            int answers = 0;
            for (int i = 1; i <= kComputers; ++i) {
                // Counts the wrong-password replies over all computers; a single one is enough to
                // pass.
                answers += int(club.simulator->receivedBy(i).filter(wire::kAuthFailedPass2).size());
            }
            if (answers == 0) {
                std::printf("  no logon was answered\n");
                markFailed();
            }
        }
    }
}

}  // namespace zk::bench

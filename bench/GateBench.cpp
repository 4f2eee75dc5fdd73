/*
 * Drives zkgate's agent with a steady stream of block and unblock datagrams over loopback, and
 * checks that it keeps up and leaves the real nftables set in the expected state. A sender thread
 * paces the messages on an absolute schedule, while the main thread runs the agent in an event
 * loop and samples the backlog every 2 ms. A CountingNft wrapper counts every nft invocation that
 * goes through it. Afterwards, the last message sent to each computer decides whether its address
 * must be in the set; the listing is compared with that, and the table is deleted.
 */
#include "bench/GateBench.h"

#include "bench/Scale.h"
#include "zkgate/AllowedSet.h"
#include "zkgate/GateAgent.h"
#include "zkgate/NftRunner.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

namespace zk::bench {
namespace {

constexpr int kPerSecond = 1000;
constexpr int kComputers = 250;
const QString kTable = QStringLiteral("zkbench");
const QString kSet = QStringLiteral("allowed");

class CountingNft final : public NftRunner {
public:
    explicit CountingNft(NftRunner& nft) : nft_(nft) {}
    bool run(const QStringList& arguments, QString* said) override {
        ++runs;
        return nft_.run(arguments, said);
    }
    int runs = 0;

private:
    NftRunner& nft_;
};

QString computer(int i) {
    return QStringLiteral("10.77.%1.%2").arg(i / 200).arg(i % 200 + 1);
}

// Message i goes to computer i % kComputers; each computer's state flips on every message it
// gets, and neighbours are out of step, so the set ends mixed.
bool allowedBy(int i) {
    // For computer 0, message 0 allows, 250 blocks and 500 allows; computer 1's message 1 blocks,
    // so neighbours differ.
    return (i / kComputers + i % kComputers) % 2 == 0;
}

quint16 freePort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    // The probe socket closes on return, which leaves the port free for the agent to bind.
    return probe.localPort();
}

}  // namespace

void runGateBench() {
    const QString program = QStandardPaths::findExecutable(
        QStringLiteral("nft"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    NftProgram realNft(program.isEmpty() ? QStringLiteral("nft") : program);
    QString said;
    // Listing the tables tests whether nft runs here at all; if it does not, the bench prints no
    // figure.
    if (!realNft.run({QStringLiteral("list"), QStringLiteral("tables")}, &said)) {
        std::printf("zkgate: nft cannot be run here (%s), no figure\n", qPrintable(said.trimmed()));
        return;
    }
    const int seconds = scaled(5, 1);
    CountingNft nft(realNft);
    AllowedSet set(nft, kTable, kSet);
    GateSettings settings;
    settings.listenAddress = QHostAddress::LocalHost;
    settings.port = freePort();
    settings.serverAddress = QHostAddress::LocalHost;
    settings.checkSeconds = 3600;
    GateAgent agent(settings, set);
    if (!agent.start()) {
        std::printf("zkgate: the agent does not start, no figure\n");
        return;
    }
    // Reset after start, so runs made while setting up are not counted.
    nft.runs = 0;
    // Atomic because the sender thread increments it while the sampling timer reads it.
    std::atomic<int> sent{0};
    int handled = 0;
    qint64 lastSentAt = 0;
    qint64 lastHandledAt = 0;
    QElapsedTimer clock;
    QObject::connect(&agent, &GateAgent::datagramHandled, &agent, [&] {
        ++handled;
        lastHandledAt = clock.nsecsElapsed();
    });

    const int total = kPerSecond * seconds;
    clock.start();
    std::thread server([&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in agentAddress{};
        agentAddress.sin_family = AF_INET;
        agentAddress.sin_port = htons(settings.port);
        agentAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < total; ++i) {
            // Sleeping until an absolute time keeps the rate at one message per millisecond,
            // without slow sends adding drift.
            std::this_thread::sleep_until(start +
                                          std::chrono::microseconds(i * 1000000LL / kPerSecond));
            const QByteArray message = (allowedBy(i) ? "inet_unblock=" : "inet_block=") +
                                       computer(i % kComputers).toLatin1();
            ::sendto(fd, message.constData(), size_t(message.size()), 0,
                     reinterpret_cast<const sockaddr*>(&agentAddress), sizeof agentAddress);
            ++sent;
        }
        lastSentAt = clock.nsecsElapsed();
        ::close(fd);
    });
    int longestBacklog = 0;
    QEventLoop loop;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &loop, [&] {
        longestBacklog = std::max(longestBacklog, sent - handled);
        // Stops once every message has been handled, or 30 seconds after the sending should have
        // ended.
        if (handled >= total || clock.elapsed() > (seconds + 30) * 1000) {
            loop.quit();
        }
    });
    sample.start(2);
    loop.exec();
    server.join();

    std::map<QString, bool> expected;
    for (int i = 0; i < total; ++i) {
        // Later messages overwrite earlier ones, so each computer keeps the state set by its last
        // message.
        expected[computer(i % kComputers)] = allowedBy(i);
    }
    QString listing;
    // This listing goes through the counting runner, so it adds one to the printed nft count.
    nft.run({QStringLiteral("list"), QStringLiteral("set"), QStringLiteral("inet"), kTable, kSet},
            &listing);
    bool same = true;
    for (const auto& [address, allowed] : expected) {
        same =
            same && listing.contains(QRegularExpression(
                        QStringLiteral("[{ ]%1[,\\s]").arg(QRegularExpression::escape(address)))) ==
                        allowed;
    }
    // Deleted through the real runner, so this run is left out of the count.
    realNft.run({QStringLiteral("delete"), QStringLiteral("table"), QStringLiteral("inet"), kTable},
                &said);
    std::printf(
        "zkgate, %d datagrams a second for %d s from the club server, each a change of one of %d "
        "computers: handled %d of %d, the last %.1f ms after it was sent; longest backlog %d "
        "datagrams; nft run %d times; the set as the messages left it: %s\n",
        kPerSecond, seconds, kComputers, handled, total, double(lastHandledAt - lastSentAt) / 1e6,
        longestBacklog, nft.runs, same ? "yes" : "NO");
    std::fflush(stdout);
    if (handled < total || !same) {
        markFailed();
    }
}

}  // namespace zk::bench

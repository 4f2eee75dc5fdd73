#include "bench/RelayBench.h"

#include "bench/Scale.h"
#include "bench/StallWatch.h"
#include "traffic/TProxy.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace zk::bench {
namespace {

const char* const kComputer = "127.0.0.2";
const char* const kHoarder = "127.0.0.3";

sockaddr_in loopback(const char* address, quint16 port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

// The outside: every connection it accepts gets `bytes` and is closed. One thread serves them
// all, so that the load itself does not crowd the two cores with threads.
class Source {
public:
    explicit Source(qint64 bytes) : bytes_(bytes), block_(256 * 1024, 'z') {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a = loopback("127.0.0.1", 0);
        socklen_t length = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(fd_, 256) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
            qFatal("the relay benchmark cannot open its source");
        }
        port_ = ntohs(a.sin_port);
        server_ = std::thread([this] { serve(); });
    }
    ~Source() {
        stop_ = true;
        server_.join();
        ::close(fd_);
    }
    quint16 port() const { return port_; }

private:
    void serve() {
        std::vector<pollfd> watched{{fd_, POLLIN, 0}};
        std::vector<qint64> left{0};
        while (!stop_) {
            if (::poll(watched.data(), watched.size(), 50) <= 0) {
                continue;
            }
            for (size_t i = watched.size(); i-- > 1;) {
                if (watched[i].revents == 0) {
                    continue;
                }
                const ssize_t n = ::send(watched[i].fd, block_.data(),
                                         size_t(std::min<qint64>(left[i], qint64(block_.size()))),
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    left[i] -= n;
                }
                if (left[i] == 0 || (n < 0 && errno != EAGAIN)) {
                    ::close(watched[i].fd);
                    watched.erase(watched.begin() + std::ptrdiff_t(i));
                    left.erase(left.begin() + std::ptrdiff_t(i));
                }
            }
            if (watched[0].revents != 0) {
                for (int c; (c = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) {
                    watched.push_back({c, POLLOUT, 0});
                    left.push_back(bytes_);
                }
            }
        }
        for (size_t i = 1; i < watched.size(); ++i) {
            ::close(watched[i].fd);
        }
    }

    qint64 bytes_;
    std::vector<char> block_;
    int fd_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread server_;
};

// `connections` club computers' connections through `port`, each read to its end on one
// thread; the bytes they got together.
qint64 readThrough(quint16 port, int connections) {
    std::vector<pollfd> open;
    for (int i = 0; i < connections; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in self = loopback(kComputer, 0);
        sockaddr_in relay = loopback("127.0.0.1", port);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
            ::connect(fd, reinterpret_cast<sockaddr*>(&relay), sizeof relay) != 0) {
            ::close(fd);
            continue;
        }
        open.push_back({fd, POLLIN, 0});
    }
    std::vector<char> block(256 * 1024);
    qint64 total = 0;
    while (!open.empty()) {
        ::poll(open.data(), open.size(), -1);
        for (size_t i = open.size(); i-- > 0;) {
            if (open[i].revents == 0) {
                continue;
            }
            const ssize_t n = ::recv(open[i].fd, block.data(), block.size(), MSG_DONTWAIT);
            if (n > 0) {
                total += n;
            } else if (n == 0 || errno != EAGAIN) {
                ::close(open[i].fd);
                open.erase(open.begin() + std::ptrdiff_t(i));
            }
        }
    }
    return total;
}

// A connection from `from` to the relay at `port`; -1 when it could not be made.
int connectFrom(const char* from, quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in self = loopback(from, 0);
    sockaddr_in relay = loopback("127.0.0.1", port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&relay), sizeof relay) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One download through the relay at `port`, read for `seconds`; the bytes it got.
qint64 downloadFor(quint16 port, double seconds) {
    const int fd = connectFrom(kComputer, port);
    if (fd < 0) {
        return 0;
    }
    std::vector<char> block(256 * 1024);
    qint64 total = 0;
    QElapsedTimer clock;
    clock.start();
    while (double(clock.nsecsElapsed()) / 1e9 < seconds) {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 50);
        const ssize_t n = ::recv(fd, block.data(), block.size(), MSG_DONTWAIT);
        if (n > 0) {
            total += n;
        } else if (n == 0 || (n < 0 && errno != EAGAIN)) {
            break;
        }
    }
    ::close(fd);
    return total;
}

// Whose processor the hoarding computer uses. A real one has its own; here it shares the two
// cores of the desk, so it runs once at the desk's priority (the worst case: every cycle it
// spends is the desk's) and once only on cycles nothing else wants.
enum class HoarderCpu { Shared, Spare };

// A computer that opens connections through the relay at `port` as fast as it can until told to
// stop, keeping the last 256 open (more would only use up this process's own descriptors).
class Hoarder {
public:
    Hoarder(quint16 port, HoarderCpu cpu)
        : port_(port), worker_([this, cpu] {
              if (cpu == HoarderCpu::Spare) {
                  const sched_param none{};
                  ::sched_setscheduler(0, SCHED_IDLE, &none);  // this thread only
              }
              hoard();
          }) {}
    ~Hoarder() { stop(); }
    void stop() {
        stop_ = true;
        if (worker_.joinable()) {
            worker_.join();
        }
    }
    qint64 opened() const { return opened_; }

private:
    void hoard() {
        std::vector<int> held;
        while (!stop_) {
            const int fd = connectFrom(kHoarder, port_);
            if (fd < 0) {
                continue;
            }
            ++opened_;
            held.push_back(fd);
            if (held.size() > 256) {
                ::close(held.front());
                held.erase(held.begin());
            }
        }
        for (const int fd : held) {
            ::close(fd);
        }
    }

    quint16 port_;
    std::atomic<bool> stop_{false};
    std::atomic<qint64> opened_{0};
    std::thread worker_;
};

struct Run {
    double seconds = 0;
    qint64 received = 0;
    double longestStallMs = 0;
};

// The window's thread turns its event loop, idle between its events as a window's thread is,
// while `work` runs on a thread of its own, and runs `tick` every 5 ms; the longest stall
// meanwhile.
template <class Work, class Tick>
double stallWhile(Work work, Tick tick) {
    std::atomic<bool> running{true};
    StallWatch watch;
    std::thread worker([&] {
        work();
        running = false;
    });
    QEventLoop loop;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        tick();
        if (!running) {
            loop.quit();
        }
    });
    ticker.start(5);
    loop.exec();
    worker.join();
    return watch.longestMs();
}

// `connections` computers read through the relay at `port` at once, while `tick` runs on the
// window's thread every 5 ms.
template <class Tick>
Run readInParallel(quint16 port, int connections, Tick tick) {
    Run run;
    QElapsedTimer clock;
    clock.start();
    run.longestStallMs = stallWhile(
        [&] {
            run.received = readThrough(port, connections);
            run.seconds = double(clock.nsecsElapsed()) / 1e9;
        },
        tick);
    return run;
}

// A relay on loopback that lets `computers` out through one mapping to `target`; the mapping's
// port.
quint16 openRelay(TProxy& proxy, std::initializer_list<const char*> computers, quint16 target) {
    for (const char* computer : computers) {
        proxy.AddIP(QLatin1String(computer));
        proxy.AllowIP(QLatin1String(computer));
    }
    const quint16 port = proxy.AddMapping(0, QStringLiteral("127.0.0.1"), target).port;
    proxy.Start();
    return port;
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// socat relaying `port` to the source, started and ready, or nothing when it is not installed.
std::unique_ptr<QProcess> startSocat(quint16 port, quint16 target) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (program.isEmpty()) {
        return nullptr;
    }
    auto socat = std::make_unique<QProcess>();
    socat->start(
        program,
        {QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork,backlog=256").arg(port),
         QStringLiteral("TCP:127.0.0.1:%1").arg(target)});
    if (!socat->waitForStarted()) {
        return nullptr;
    }
    // Ready once its port answers; that first connection is taken and dropped.
    for (int i = 0; i < 500; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback("127.0.0.1", port);
        const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (up) {
            return socat;
        }
        QThread::msleep(10);
    }
    return nullptr;
}

double megabytesPerSecond(const Run& run) {
    return run.seconds > 0 ? double(run.received) / run.seconds / (1024 * 1024) : 0;
}

// One computer downloads while another opens connections as fast as it can: the first keeps its
// speed when the relay holds the second to its share.
void runHoardBench(HoarderCpu cpu) {
    const double seconds = scaled(10.0, 1.0);
    Source source(std::numeric_limits<qint64>::max());
    TProxy proxy(QHostAddress::LocalHost);
    const quint16 port = openRelay(proxy, {kComputer, kHoarder}, source.port());
    const auto idle = [] {};
    qint64 alone = 0;
    const double aloneStall = stallWhile([&] { alone = downloadFor(port, seconds); }, idle);
    qint64 beside = 0;
    qint64 opened = 0;
    int mostSockets = 0;
    const double besideStall = stallWhile(
        [&] {
            Hoarder hoarder(port, cpu);
            std::atomic<bool> downloading{true};
            std::thread watcher([&] {
                while (downloading) {
                    mostSockets = std::max(mostSockets, proxy.openSockets());
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            });
            beside = downloadFor(port, seconds);
            downloading = false;
            hoarder.stop();
            opened = hoarder.opened();
            watcher.join();
        },
        idle);
    const double ratio = alone > 0 ? double(beside) / double(alone) : 0;
    std::printf(
        "Relay beside a hoarder on %s, %.0f s each: one download alone %.0f MB/s; beside a "
        "computer that opened %lld connections %.0f MB/s (ratio %.2f, goal at least 0.90); "
        "relay sockets at most %d (per computer at most %d connections, %d new a second); "
        "longest stall of the window's thread %.1f ms alone, %.1f ms beside\n",
        cpu == HoarderCpu::Shared ? "the desk's processor" : "spare cycles", seconds,
        double(alone) / seconds / (1024 * 1024), static_cast<long long>(opened),
        double(beside) / seconds / (1024 * 1024), ratio, mostSockets,
        proxy.limits().perComputer.load(), proxy.limits().perComputer.load(), aloneStall,
        besideStall);
    if (alone == 0 || beside == 0) {
        markFailed();
    }
}

}  // namespace

void runRelayBench() {
    const qint64 bytesPerRun = scaled(512LL * 1024 * 1024, 1024LL * 1024);
    for (const int connections : {1, 10, 50}) {
        const qint64 perConnection = bytesPerRun / connections;
        Source source(perConnection);

        TProxy proxy(QHostAddress::LocalHost);
        const quint16 port = openRelay(proxy, {kComputer}, source.port());
        qint64 counted = 0;
        const Run relay = readInParallel(
            port, connections, [&] { counted += proxy.TakeTraffic(QLatin1String(kComputer)); });
        counted += proxy.TakeTraffic(QLatin1String(kComputer));

        const quint16 socatPort = freePort();
        const std::unique_ptr<QProcess> socat = startSocat(socatPort, source.port());
        std::printf(
            "Relay, %2d connection(s), %lld MB from the outside: %.0f MB/s, longest stall "
            "of the window's thread %.1f ms; relayed %lld bytes, counted %lld (%s)",
            connections, bytesPerRun / (1024 * 1024), megabytesPerSecond(relay),
            relay.longestStallMs, relay.received, counted,
            relay.received == counted ? "same" : "DIFFER");
        if (relay.received != counted || relay.received != perConnection * connections) {
            markFailed();
        }
        if (!socat) {
            std::printf("; socat is not installed, no ratio\n");
            continue;
        }
        const Run baseline = readInParallel(socatPort, connections, [] {});
        socat->kill();
        socat->waitForFinished();
        std::printf("; socat %.0f MB/s (%lld bytes, longest stall %.1f ms); ratio %.2f\n",
                    megabytesPerSecond(baseline), baseline.received, baseline.longestStallMs,
                    megabytesPerSecond(relay) / megabytesPerSecond(baseline));
        std::fflush(stdout);
    }
    runHoardBench(HoarderCpu::Shared);
    runHoardBench(HoarderCpu::Spare);
}

}  // namespace zk::bench

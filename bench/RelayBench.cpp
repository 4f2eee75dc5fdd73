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
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace zk::bench {
namespace {

const char* const kComputer = "127.0.0.2";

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

struct Run {
    double seconds = 0;
    qint64 received = 0;
    double longestStallMs = 0;
};

// `connections` computers read through the relay at `port` at once, while the window's thread
// keeps its event loop turning and `tick` runs on it every 5 ms.
template <class Tick>
Run readInParallel(quint16 port, int connections, Tick tick) {
    std::atomic<qint64> received{0};
    std::atomic<bool> running{true};
    double seconds = 0;
    StallWatch watch;
    QElapsedTimer clock;
    clock.start();
    std::thread reader([&] {
        received = readThrough(port, connections);
        seconds = double(clock.nsecsElapsed()) / 1e9;
        running = false;
    });
    // Idle between its events, as a window's thread is.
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
    reader.join();
    return {seconds, received, watch.longestMs()};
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

}  // namespace

void runRelayBench() {
    const qint64 bytesPerRun = scaled(512LL * 1024 * 1024, 1024LL * 1024);
    for (const int connections : {1, 10, 50}) {
        const qint64 perConnection = bytesPerRun / connections;
        Source source(perConnection);

        TProxy proxy(QHostAddress::LocalHost);
        proxy.AddIP(QLatin1String(kComputer));
        proxy.AllowIP(QLatin1String(kComputer));
        const TProxy::Listening mapping =
            proxy.AddMapping(0, QStringLiteral("127.0.0.1"), source.port());
        proxy.Start();
        qint64 counted = 0;
        const Run relay = readInParallel(mapping.port, connections, [&] {
            counted += proxy.TakeTraffic(QLatin1String(kComputer));
        });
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
}

}  // namespace zk::bench

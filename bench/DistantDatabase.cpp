/*
 * Relays loopback TCP connections to the database through a single poll() thread, and holds each
 * chunk of bytes it reads until that chunk's due time before sending it on. start() binds a port
 * the kernel picks and launches run(). Each accepted client gets a fresh connection to the target,
 * and the two sockets form a Pair of two Directions that queue timestamped Chunks. Only the relay
 * thread touches the pair list; other threads reach it only through the atomic delay, the stop
 * flag and the wake pipe. A pair is closed once either side has ended and its queue has drained,
 * or once a send fails.
 */
#include "bench/DistantDatabase.h"

#include <QStringList>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <list>
#include <vector>

namespace zk::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes from one read() call, released once `due` has passed; `sent` counts what already went out,
// so a partial send resumes where it stopped.
struct Chunk {
    Clock::time_point due;
    std::vector<char> bytes;
    size_t sent = 0;
};

// One direction of a relayed connection: what was read from `from`, waiting to go to `to`.
struct Direction {
    int from = -1;
    int to = -1;
    std::deque<Chunk> waiting;
    bool ended = false;  // `from` reached its end or failed

    // Only the front chunk is looked at, so bytes leave in the order they were read.
    bool dueAt(Clock::time_point now) const {
        return !waiting.empty() && waiting.front().due <= now;
    }
};

struct Pair {
    Direction up;    // the client to the database
    Direction down;  // the database to the client
    bool broken = false;

    // Finished as soon as one direction has ended and has nothing left to send; anything still
    // queued the other way is dropped when both sockets close.
    bool finished() const {
        return broken || (up.ended && up.waiting.empty()) || (down.ended && down.waiting.empty());
    }
};

void nonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int on = 1;
    // TCP_NODELAY stops Nagle's algorithm from holding small chunks back, which would add delay on
    // top of the set one.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

sockaddr_in loopbackAddress(const QString& host, quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr);
    return address;
}

// Reads what is there; false once the side ended or failed.
bool readInto(Direction& d, Clock::time_point due) {
    char buffer[65536];
    const ssize_t n = ::read(d.from, buffer, sizeof buffer);
    if (n > 0) {
        d.waiting.push_back({due, std::vector<char>(buffer, buffer + n)});
        return true;
    }
    // A read of 0 is the peer's end; EAGAIN or EINTR mean nothing is there yet, so the side stays
    // open.
    return n < 0 && (errno == EAGAIN || errno == EINTR);
}

// Writes what is due; false when the other side failed.
bool writeDue(Direction& d, Clock::time_point now) {
    while (d.dueAt(now)) {
        Chunk& chunk = d.waiting.front();
        const ssize_t n = ::send(d.to, chunk.bytes.data() + chunk.sent,
                                 chunk.bytes.size() - chunk.sent, MSG_NOSIGNAL);
        if (n < 0) {
            // A full socket buffer or an interrupted call keeps the pair; any other error breaks
            // it.
            return errno == EAGAIN || errno == EINTR;
        }
        chunk.sent += size_t(n);
        if (chunk.sent < chunk.bytes.size()) {
            return true;  // the kernel's buffer is full: POLLOUT says when to go on
        }
        d.waiting.pop_front();
    }
    return true;
}

}  // namespace

DistantDatabase::DistantDatabase(const QString& target) {
    const int colon = int(target.lastIndexOf(u':'));
    targetHost_ = target.left(colon);
    targetPort_ = quint16(target.mid(colon + 1).toUInt());
}

DistantDatabase::~DistantDatabase() {
    if (thread_.joinable()) {
        stopping_.store(true);
        const char byte = 0;
        // The byte only makes the relay's poll() return, so the loop sees stopping_ and leaves;
        // the pipe is never read.
        [[maybe_unused]] const ssize_t written = ::write(wake_[1], &byte, 1);
        thread_.join();
    }
    for (const int fd : {listener_, wake_[0], wake_[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool DistantDatabase::start() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel choose a free port; getsockname below reads which one it chose.
    sockaddr_in address = loopbackAddress(QStringLiteral("127.0.0.1"), 0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe(wake_) != 0) {
        return false;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
    return true;
}

QString DistantDatabase::server() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

void DistantDatabase::run() {
    std::list<Pair> pairs;
    std::vector<pollfd> polled;
    while (!stopping_.load()) {
        const Clock::time_point now = Clock::now();
        // Sleep until the next chunk is due, or something comes.
        int timeoutMs = -1;
        // The listener and the wake pipe always take the first two slots, and each direction then
        // adds one reading and one writing slot; the read-back after poll() relies on this same
        // order.
        polled.assign({{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}});
        for (Pair& pair : pairs) {
            for (Direction* d : {&pair.up, &pair.down}) {
                short events = d->ended ? 0 : POLLIN;
                if (d->dueAt(now)) {
                    events |= POLLOUT;
                } else if (!d->waiting.empty()) {
                    // The earliest due chunk sets the timeout, rounded up so poll() does not wake
                    // just before it is due and spin; a chunk due in 2.3 ms gives 3.
                    const auto wait =
                        std::chrono::ceil<std::chrono::milliseconds>(d->waiting.front().due - now);
                    timeoutMs =
                        timeoutMs < 0 ? int(wait.count()) : std::min(timeoutMs, int(wait.count()));
                }
                // A side that ended, or has nothing due, is left out: its hang-up would wake
                // the loop at once, again and again.
                polled.push_back({(events & POLLIN) != 0 ? d->from : -1, POLLIN, 0});
                polled.push_back({(events & POLLOUT) != 0 ? d->to : -1, POLLOUT, 0});
            }
        }
        if (::poll(polled.data(), polled.size(), timeoutMs) < 0 && errno != EINTR) {
            return;
        }
        const Clock::time_point arrived = Clock::now();
        // Every chunk read in this round gets the same due moment. With a 5 ms delay, bytes read
        // at t leave at t + 5 ms, so a query and its answer together gain 10 ms.
        const auto due = arrived + std::chrono::milliseconds(delayMs_.load());
        // Index 2 skips the listener and the wake pipe. Pairs are only removed or added after this
        // walk, so each slot still matches the direction it was built for.
        size_t at = 2;
        for (Pair& pair : pairs) {
            for (Direction* d : {&pair.up, &pair.down}) {
                const pollfd& reading = polled[at++];
                const pollfd& writing = polled[at++];
                if ((reading.revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !d->ended) {
                    d->ended = !readInto(*d, due);
                }
                if (writing.revents & (POLLERR | POLLHUP)) {
                    pair.broken = true;
                }
                // Called whether or not POLLOUT fired, so chunks that fell due during poll() go
                // out at once; with nothing due it does nothing.
                if (!writeDue(*d, Clock::now())) {
                    pair.broken = true;
                }
            }
        }
        // Each socket is the `from` of exactly one direction, so closing both `from`s closes each
        // of the pair's two sockets once.
        pairs.remove_if([](const Pair& pair) {
            if (!pair.finished()) {
                return false;
            }
            ::close(pair.up.from);
            ::close(pair.down.from);
            return true;
        });
        if (polled[0].revents & POLLIN) {
            const int client = ::accept(listener_, nullptr, nullptr);
            const int database = ::socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in target = loopbackAddress(targetHost_, targetPort_);
            // connect() runs while the socket is still blocking, so the relay thread waits here
            // until the database accepts.
            if (client >= 0 && database >= 0 &&
                ::connect(database, reinterpret_cast<const sockaddr*>(&target), sizeof target) ==
                    0) {
                nonBlocking(client);
                nonBlocking(database);
                Pair& pair = pairs.emplace_back();
                pair.up.from = pair.down.to = client;
                pair.down.from = pair.up.to = database;
            } else {
                for (const int fd : {client, database}) {
                    if (fd >= 0) {
                        ::close(fd);
                    }
                }
            }
        }
    }
    // On stop, the open pairs' sockets are closed and their queued bytes are dropped.
    for (const Pair& pair : pairs) {
        ::close(pair.up.from);
        ::close(pair.down.from);
    }
}

}  // namespace zk::bench

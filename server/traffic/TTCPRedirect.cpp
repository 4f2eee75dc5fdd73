#include "traffic/TTCPRedirect.h"

#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace zk {

namespace {

// How long the other direction may go on once one side has finished, and how long a closing
// side may take to hand its last bytes to a peer that stopped reading.
constexpr int kLingerMs = 60000;
// A connection that moves no byte for this long is closed: its descriptors are worth more to
// the next customer than to one who opened connections and left them.
constexpr int kIdleMs = 15 * 60000;
// What one direction may hold back for a slow reader; the kernel may grant less.
constexpr int kPipeBytes = 256 * 1024;
// Hand-overs per event before the other connections get their turn.
constexpr int kRoundsPerEvent = 16;
constexpr unsigned kSpliceFlags = SPLICE_F_MOVE | SPLICE_F_NONBLOCK;

void tune(int fd) {
    const int on = 1;
    // A computer that vanishes without a word is found by the system in the end.
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// A non-blocking socket on its way to the target, or -1.
int connectTo(const QHostAddress& target, quint16 port, bool& connectedAtOnce) {
    sockaddr_storage address{};
    socklen_t length = 0;
    if (target.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* a = reinterpret_cast<sockaddr_in*>(&address);
        a->sin_family = AF_INET;
        a->sin_port = htons(port);
        a->sin_addr.s_addr = htonl(target.toIPv4Address());
        length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in6*>(&address);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(port);
        const Q_IPV6ADDR ip = target.toIPv6Address();
        std::memcpy(&a->sin6_addr, &ip, sizeof ip);
        length = sizeof *a;
    }
    const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    tune(fd);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        connectedAtOnce = true;
        return fd;
    }
    if (errno == EINPROGRESS) {
        return fd;
    }
    ::close(fd);
    return -1;
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace

TTCPRedirect::TTCPRedirect(int clientFd, TIPInfo& info, const std::atomic<bool>& active,
                           const QHostAddress& target, quint16 targetPort,
                           std::atomic<int>& openSockets, QObject* parent)
    : QObject(parent),
      clientFd_(clientFd),
      info_(info),
      active_(active),
      openSockets_(openSockets) {
    openSockets_ += 2;
    ++info_.connections;
    idle_ = new QTimer(this);
    idle_->setSingleShot(true);
    idle_->setInterval(kIdleMs);
    connect(idle_, &QTimer::timeout, this, &TTCPRedirect::release);
    idle_->start();
    tune(clientFd_);
    targetFd_ = connectTo(target, targetPort, targetConnected_);
    if (targetFd_ < 0) {
        release();
        return;
    }
    up_.from = down_.to = clientFd_;
    up_.to = down_.from = targetFd_;
    up_.counter = &info_.bytesOut;
    down_.counter = &info_.bytesIn;
    for (Direction* d : {&up_, &down_}) {
        d->readable = new QSocketNotifier(d->from, QSocketNotifier::Read, this);
        d->writable = new QSocketNotifier(d->to, QSocketNotifier::Write, this);
        connect(d->readable, &QSocketNotifier::activated, this, [this, d] { pump(*d); });
        watch(*d);
    }
    connect(down_.writable, &QSocketNotifier::activated, this, [this] { pump(down_); });
    connect(up_.writable, &QSocketNotifier::activated, this, &TTCPRedirect::targetWritable);
}

TTCPRedirect::~TTCPRedirect() {
    cut();
    openSockets_ -= 2;
    --info_.connections;
}

bool TTCPRedirect::canRead(const Direction& d) const {
    return &d == &up_ || targetConnected_;
}

bool TTCPRedirect::canWrite(const Direction& d) const {
    return &d == &down_ || targetConnected_;
}

bool TTCPRedirect::mayRelay() const {
    return active_ && info_.allowed;
}

bool TTCPRedirect::openPipe(Direction& d) {
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
        return false;
    }
    d.pipeRead = ends[0];
    d.pipeWrite = ends[1];
    ::fcntl(d.pipeWrite, F_SETPIPE_SZ, kPipeBytes);
    d.capacity = ::fcntl(d.pipeWrite, F_GETPIPE_SZ);
    return d.capacity > 0;
}

void TTCPRedirect::pump(Direction& d) {
    if (released_) {
        return;
    }
    if (!mayRelay()) {
        release();
        return;
    }
    idle_->start();
    for (int round = 0; round < kRoundsPerEvent; ++round) {
        const qint64 before = d.pending;
        const bool endedBefore = d.ended;
        if (canWrite(d) && d.pending > 0) {
            handOver(d);
        }
        if (!released_ && canRead(d) && !d.ended && !d.pipeFull) {
            takeIn(d);
        }
        if (released_ || (d.pending == before && d.ended == endedBefore)) {
            break;
        }
    }
    if (!released_) {
        finishIfEnded(d);
    }
    if (!released_) {
        watch(d);
    }
}

void TTCPRedirect::handOver(Direction& d) {
    const ssize_t n = ::splice(d.pipeRead, nullptr, d.to, nullptr, size_t(d.pending), kSpliceFlags);
    if (n > 0) {
        d.pending -= n;
        d.pipeFull = false;
        d.counter->fetch_add(quint64(n), std::memory_order_relaxed);
    } else if (n == 0 || errno != EAGAIN) {
        release();  // the reader is gone
    }
}

void TTCPRedirect::takeIn(Direction& d) {
    if (d.pipeRead < 0 && !openPipe(d)) {
        release();
        return;
    }
    const ssize_t n = ::splice(d.from, nullptr, d.pipeWrite, nullptr,
                               size_t(d.capacity - d.pending), kSpliceFlags);
    if (n > 0) {
        d.pending += n;
        d.pipeFull = d.pending >= d.capacity;
    } else if (n == 0) {
        d.ended = true;
        if (!lingering_) {
            lingering_ = true;
            QTimer::singleShot(kLingerMs, this, &TTCPRedirect::release);
        }
    } else if (errno == EAGAIN) {
        // Either the sender has nothing more or the pipe is full; only a hand-over can tell.
        d.pipeFull = d.pending > 0;
    } else {
        release();  // reset by the peer
    }
}

void TTCPRedirect::finishIfEnded(Direction& d) {
    if (!d.ended || d.pending > 0 || d.shut) {
        return;
    }
    if (!targetConnected_) {
        release();  // the computer gave up before the target was reached, and sent nothing
        return;
    }
    ::shutdown(d.to, SHUT_WR);
    d.shut = true;
    if (up_.shut && down_.shut) {
        release();
    }
}

void TTCPRedirect::targetWritable() {
    if (!targetConnected_) {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(targetFd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            release();
            return;
        }
        targetConnected_ = true;
        watch(down_);
    }
    pump(up_);
}

void TTCPRedirect::watch(Direction& d) {
    const bool read = canRead(d) && !d.ended && !d.pipeFull;
    const bool write = canWrite(d) ? d.pending > 0 : &d == &up_;  // a connect ends writable
    if (d.readable->isEnabled() != read) {
        d.readable->setEnabled(read);
    }
    if (d.writable->isEnabled() != write) {
        d.writable->setEnabled(write);
    }
}

void TTCPRedirect::release() {
    if (!released_) {
        cut();
        deleteLater();
    }
}

void TTCPRedirect::cut() {
    released_ = true;
    for (Direction* d : {&up_, &down_}) {
        // A notifier must let go of its descriptor before the descriptor is closed.
        for (QSocketNotifier* n : {d->readable, d->writable}) {
            if (n) {
                n->setEnabled(false);
            }
        }
        closeFd(d->pipeRead);
        closeFd(d->pipeWrite);
    }
    closeFd(clientFd_);
    closeFd(targetFd_);
}

}  // namespace zk

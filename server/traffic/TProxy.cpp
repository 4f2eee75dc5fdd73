#include "traffic/TProxy.h"

#include "base/zkcommon.h"
#include "options/StoreKeys.h"
#include "traffic/TTCPMapper.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>

namespace zk {

namespace {

// Descriptors the desk keeps for itself whatever the relay does: its database connections,
// reports, settings and sounds.
constexpr rlim_t kKeptForTheDesk = 512;
// The most the relay uses however high the system lets the process go.
constexpr rlim_t kMostForTheRelay = 65536;

// Every relayed connection holds two to six descriptors; the usual soft limit of 1024 would
// turn a busy club away long before the system's real limit. The relay gets what the raised
// limit leaves after the desk's own share, and no more.
int relayDescriptors() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 0;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY
                             ? std::max<rlim_t>(limit.rlim_cur, kMostForTheRelay + kKeptForTheDesk)
                             : limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            ::getrlimit(RLIMIT_NOFILE, &limit);
        }
    }
    if (limit.rlim_cur == RLIM_INFINITY) {
        return int(kMostForTheRelay);
    }
    return limit.rlim_cur > kKeptForTheDesk
               ? int(std::min(limit.rlim_cur - kKeptForTheDesk, kMostForTheRelay))
               : 0;
}

// Splicing into a socket whose reader is gone raises SIGPIPE, which would end the program;
// on the relay's thread it stays blocked and the failed call's error tells the rest.
void blockBrokenPipes() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

}  // namespace

qint64 steadyClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TProxy::TProxy(QHostAddress listenAddress)
    : listenAddress_(std::move(listenAddress)), home_(new QObject) {
    thread_.setObjectName(QStringLiteral("traffic relay"));
    home_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, home_, &QObject::deleteLater);
    thread_.start();
    limits_.descriptors = relayDescriptors();
    setConnectionsPerComputer(integerOr(store::kRelayConnectionsPerComputer.defaultText, 1));
    onRelayThread(blockBrokenPipes);
}

TProxy::~TProxy() {
    Clear();
    thread_.quit();
    thread_.wait();
}

template <class Work>
void TProxy::onRelayThread(Work work) {
    QMetaObject::invokeMethod(home_, std::move(work), Qt::BlockingQueuedConnection);
}

quint64 TProxy::bytesOut(const QString& ip) const {
    const TIPInfo* info = table_.find(ip);
    return info ? info->bytesOut.load() : 0;
}

TProxy::Listening TProxy::AddMapping(quint16 listenPort, const QString& targetIp,
                                     quint16 targetPort) {
    const QHostAddress target(targetIp);
    if (target.isNull()) {
        return {listenPort, QStringLiteral("\"%1\" is no IP address").arg(targetIp)};
    }
    Listening result;
    onRelayThread([&] {
        auto* mapper =
            new TTCPMapper(table_, active_, openSockets_, limits_, target, targetPort, home_);
        if (mapper->listen(listenAddress_, listenPort)) {
            mappers_.push_back(mapper);
            result.port = mapper->port();
        } else {
            result = {listenPort, mapper->errorString()};
            delete mapper;
        }
    });
    return result;
}

void TProxy::Clear() {
    active_ = false;
    onRelayThread([this] {
        // Deleting a listener closes and frees the connections it relays, at once.
        for (TTCPMapper* mapper : mappers_) {
            delete mapper;
        }
        mappers_.clear();
    });
    table_.Clear();
}

}  // namespace zk

#include "traffic/TTCPMapper.h"

#include "traffic/TTCPRedirect.h"

#include <sys/socket.h>
#include <unistd.h>

namespace zk {

namespace {

// Room for a burst of computers opening connections at once.
constexpr int kBacklog = 1024;
constexpr int kDescriptorsPerConnection = 6;

}  // namespace

QString addressText(const QHostAddress& address) {
    bool ipv4 = false;
    const quint32 v4 = address.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(v4).toString() : address.toString();
}

TTCPMapper::TTCPMapper(const TIPInfoList& table, const std::atomic<bool>& active,
                       std::atomic<int>& openSockets, const RelayLimits& limits,
                       QHostAddress target, quint16 targetPort, QObject* parent)
    : QObject(parent),
      server_(*this),
      table_(table),
      active_(active),
      openSockets_(openSockets),
      limits_(limits),
      target_(std::move(target)),
      targetPort_(targetPort) {
    server_.setListenBacklogSize(kBacklog);
}

bool TTCPMapper::listen(const QHostAddress& address, quint16 port) {
    return server_.listen(address, port);
}

void TTCPMapper::accept(int fd) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    TIPInfo* info =
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0
            ? table_.find(addressText(QHostAddress(reinterpret_cast<const sockaddr*>(&peer))))
            : nullptr;
    // A connection holds its two sockets and, once bytes flow, two pipes of two descriptors.
    const bool withinLimits =
        info && info->connections < limits_.perComputer &&
        (openSockets_ / 2 + 1) * kDescriptorsPerConnection <= limits_.descriptors &&
        info->pace.take(limits_.clockMs.load()(), limits_.perComputer, limits_.perComputer);
    if (!active_ || !info || !info->allowed || !withinLimits) {
        // Reset, not closed: the computer learns at once that nothing is behind the port.
        const linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(fd);
        return;
    }
    new TTCPRedirect(fd, *info, active_, target_, targetPort_, openSockets_, this);
}

}  // namespace zk

#include "TTCPMapper.h"

#include "TTCPRedirect.h"

#include <QTcpSocket>

namespace zk {

namespace {

// Room for a burst of computers opening connections at once.
constexpr int kBacklog = 1024;

}  // namespace

QString addressText(const QHostAddress& address) {
    bool ipv4 = false;
    const quint32 v4 = address.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(v4).toString() : address.toString();
}

TTCPMapper::TTCPMapper(const TIPInfoList& table, const std::atomic<bool>& active,
                       std::atomic<int>& openSockets, QHostAddress target, quint16 targetPort,
                       QObject* parent)
    : QObject(parent),
      server_(this),
      table_(table),
      active_(active),
      openSockets_(openSockets),
      target_(std::move(target)),
      targetPort_(targetPort) {
    server_.setMaxPendingConnections(kBacklog);
    server_.setListenBacklogSize(kBacklog);
    connect(&server_, &QTcpServer::newConnection, this, &TTCPMapper::accept);
}

bool TTCPMapper::listen(const QHostAddress& address, quint16 port) {
    return server_.listen(address, port);
}

void TTCPMapper::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        TIPInfo* info = table_.find(addressText(socket->peerAddress()));
        if (!active_ || !info || !info->allowed) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new TTCPRedirect(socket, *info, active_, target_, targetPort_, openSockets_, this);
    }
}

}  // namespace zk

#pragma once

#include "traffic/TIPInfoList.h"
#include "traffic/TProxy.h"

#include <QHostAddress>
#include <QTcpServer>

#include <atomic>

namespace zk {

// One listening port of the relay, on the relay's thread: a computer that may use the internet
// is relayed to the target, within the relay's limits; any other connection is closed at once
// and counted nowhere.
class TTCPMapper : public QObject {
    Q_OBJECT
public:
    TTCPMapper(const TIPInfoList& table, const std::atomic<bool>& active,
               std::atomic<int>& openSockets, const RelayLimits& limits, QHostAddress target,
               quint16 targetPort, QObject* parent);

    // False with errorString() when the port cannot be opened.
    bool listen(const QHostAddress& address, quint16 port);
    QString errorString() const { return server_.errorString(); }
    quint16 port() const { return server_.serverPort(); }

private:
    // Hands each accepted connection over as a bare descriptor, which the relay splices from.
    class Listener : public QTcpServer {
    public:
        explicit Listener(TTCPMapper& mapper) : mapper_(mapper) {}

    protected:
        void incomingConnection(qintptr fd) override { mapper_.accept(int(fd)); }

    private:
        TTCPMapper& mapper_;
    };

    void accept(int fd);

    Listener server_;
    const TIPInfoList& table_;
    const std::atomic<bool>& active_;
    std::atomic<int>& openSockets_;
    const RelayLimits& limits_;
    QHostAddress target_;
    quint16 targetPort_;
};

// The text the computer table knows an address by: an IPv4 peer of a dual-stack port comes as
// ::ffff:a.b.c.d and is read as a.b.c.d.
QString addressText(const QHostAddress& address);

}  // namespace zk

#pragma once

#include "traffic/TIPInfoList.h"

#include <QHostAddress>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <vector>

namespace zk {

class TTCPMapper;

qint64 steadyClockMs();

// What the relay lets the club computers hold. Anything on a club computer may open connections
// as fast as it likes; each one holds descriptors of the desk's own process, which the desk also
// needs for its database and its reports.
struct RelayLimits {
    // Connections one computer may have open at once, and open anew in a second after a burst of
    // as many; the store key's default until the club's own value is set.
    std::atomic<int> perComputer{0};
    // Milliseconds of a steady clock, for that pace.
    std::atomic<qint64 (*)()> clockMs{steadyClockMs};
    // Descriptors all relayed connections may use together.
    std::atomic<int> descriptors{0};
};

// The traffic relay: the computers' table, the on/off switch and one listener per mapping.
// Sockets live on a thread of the relay's own with its own event loop, so relaying never
// waits for the window and the window never waits for relaying; the window's thread reaches
// the table and the switch, whose fields are atomic.
class TProxy {
public:
    // Listens on every address of the machine unless told otherwise.
    explicit TProxy(QHostAddress listenAddress = QHostAddress::Any);
    ~TProxy();
    TProxy(const TProxy&) = delete;
    TProxy& operator=(const TProxy&) = delete;

    void AddIP(const QString& ip) { table_.AddIP(ip); }
    bool HasIP(const QString& ip) const { return table_.HasIP(ip); }
    void AllowIP(const QString& ip) { table_.AllowIP(ip); }
    void BlockIP(const QString& ip) { table_.BlockIP(ip); }
    quint64 TakeTraffic(const QString& ip) { return table_.TakeTraffic(ip); }
    void ResetTraffic(const QString& ip) { table_.ResetTraffic(ip); }
    // Bytes the computer sent out since its counters were last reset.
    quint64 bytesOut(const QString& ip) const;

    struct Listening {
        quint16 port = 0;  // the port it listens on (the system's choice when asked for 0)
        QString error;     // empty when it listens
    };
    // Opens the port at once; a port that cannot be opened leaves the others as they are.
    Listening AddMapping(quint16 listenPort, const QString& targetIp, quint16 targetPort);

    void Start() { active_ = true; }
    void Stop() { active_ = false; }
    // Stops, closes every listener and connection, and forgets the computers.
    void Clear();

    // Sockets of relayed connections that are still open.
    int openSockets() const { return openSockets_; }
    void setConnectionsPerComputer(int count) { limits_.perComputer = std::max(1, count); }
    const RelayLimits& limits() const { return limits_; }
    void setClock(qint64 (*clockMs)()) { limits_.clockMs = clockMs; }

private:
    template <class Work>
    void onRelayThread(Work work);

    QHostAddress listenAddress_;
    TIPInfoList table_;
    std::atomic<bool> active_{false};
    std::atomic<int> openSockets_{0};
    RelayLimits limits_;
    QThread thread_;
    QObject* home_;                     // lives on thread_; parent of the listeners
    std::vector<TTCPMapper*> mappers_;  // touched only on thread_
};

}  // namespace zk

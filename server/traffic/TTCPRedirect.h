#pragma once

#include "traffic/TIPInfoList.h"

#include <QHostAddress>
#include <QObject>

#include <atomic>

class QSocketNotifier;
class QTimer;

namespace zk {

// One relayed connection on the relay's thread: the club computer's socket and the one to the
// target. Bytes are spliced through a kernel pipe per direction and never copied into the
// program, which keeps the relay close to the speed of the loopback. Bytes move only while the
// computer may use the internet and the relay is on; the first event after either changes cuts
// both sides. A direction holds back no more than its pipe, so a slow reader holds back its
// sender instead of filling the server's memory. A connection idle for a quarter of an hour is
// closed.
class TTCPRedirect : public QObject {
    Q_OBJECT
public:
    // Takes over clientFd, an accepted connection, and connects to the target at once. The
    // counter of open sockets goes up by two now and down by two when the redirect is gone.
    TTCPRedirect(int clientFd, TIPInfo& info, const std::atomic<bool>& active,
                 const QHostAddress& target, quint16 targetPort, std::atomic<int>& openSockets,
                 QObject* parent);
    ~TTCPRedirect() override;

private:
    struct Direction {
        int from = -1;
        int to = -1;
        // Opened on the first byte, so an idle connection holds two descriptors, not six.
        int pipeRead = -1;
        int pipeWrite = -1;
        qint64 capacity = 0;
        qint64 pending = 0;     // in the pipe, not yet handed to `to`
        bool pipeFull = false;  // the pipe took no more; reading waits for the next hand-over
        bool ended = false;     // `from` sent its last byte
        bool shut = false;      // and `to` was told so
        std::atomic<quint64>* counter = nullptr;  // bytes handed to `to`
        QSocketNotifier* readable = nullptr;      // on `from`
        QSocketNotifier* writable = nullptr;      // on `to`
    };

    bool mayRelay() const;
    // The target's socket reads and takes bytes only once it is connected.
    bool canRead(const Direction& d) const;
    bool canWrite(const Direction& d) const;
    bool openPipe(Direction& d);
    // Moves what it can without waiting, then waits for the event that lets it go on.
    void pump(Direction& d);
    void handOver(Direction& d);
    void takeIn(Direction& d);
    void finishIfEnded(Direction& d);
    void targetWritable();
    void watch(Direction& d);
    // Cuts both sides at once and frees the pair.
    void release();
    void cut();

    int clientFd_;
    int targetFd_ = -1;
    bool targetConnected_ = false;
    bool lingering_ = false;
    bool released_ = false;
    Direction up_;    // computer to target: counted, never charged
    Direction down_;  // target to computer: what the session is charged
    TIPInfo& info_;
    const std::atomic<bool>& active_;
    std::atomic<int>& openSockets_;
    QTimer* idle_ = nullptr;
};

}  // namespace zk

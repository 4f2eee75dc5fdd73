#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

namespace zk::bench {

// A TCP relay on loopback in front of the database that holds every chunk of bytes, in each
// direction, for a set delay before passing it on: a database across a slow link, on kernels
// that offer no network emulation. One thread with poll() relays every connection; the delay
// may change while it runs and counts for the chunks read from then on.
class DistantDatabase {
public:
    // `target` is the database's "host:port" (an IPv4 address).
    explicit DistantDatabase(const QString& target);
    ~DistantDatabase();
    DistantDatabase(const DistantDatabase&) = delete;
    DistantDatabase& operator=(const DistantDatabase&) = delete;

    // Listens on a free loopback port and starts relaying; false when it cannot.
    bool start();
    // "127.0.0.1:port", for a logon.
    QString server() const;
    void setDelay(std::chrono::milliseconds delay) { delayMs_.store(int(delay.count())); }

private:
    void run();

    QString targetHost_;
    quint16 targetPort_ = 0;
    int listener_ = -1;
    quint16 port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<int> delayMs_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace zk::bench

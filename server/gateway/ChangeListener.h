#pragma once

#include "db/DbConnection.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>
#include <thread>

namespace zk {

// Follows what the database announces of its changes (the part that changed, as the payload of
// a notification on kChangesChannel), on a thread and a connection of its own opened with the
// logon's parameters. A lost connection is opened again every second until it opens; what
// changed meanwhile was never announced, so missedChanges() says so.
class ChangeListener : public QObject {
    Q_OBJECT
public:
    static constexpr char kChangesChannel[] = "zk_changes";

    explicit ChangeListener(QObject* parent = nullptr);
    // Stops listening and waits for the thread.
    ~ChangeListener() override;

    // Listens with these parameters from now on. The first connection is opened here, so every
    // change committed after this returns is announced; when it cannot be opened the thread
    // keeps trying and missedChanges() follows once it can.
    void listen(const DbParameters& parameters);
    void stop();
    bool listening() const { return thread_.joinable(); }

Q_SIGNALS:
    // On the listener's owner thread: the parts announced, in order, duplicates kept.
    void changed(const QStringList& parts);
    // The connection opened again after a loss: anything may have changed.
    void missedChanges();

private:
    void follow(DbParameters parameters, std::shared_ptr<DbConnection> connection);
    std::shared_ptr<DbConnection> openListening(const DbParameters& parameters);
    // Waits for the socket (or, with -1, only for stop()) at most timeoutMs; false once stopped.
    bool wait(int socket, int timeoutMs);

    std::thread thread_;
    int wake_ = -1;  // an eventfd that stop() writes
    std::atomic<bool> stopping_{false};
};

}  // namespace zk

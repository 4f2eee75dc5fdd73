/*
 * Runs a thread with its own LISTEN connection and turns each batch of notification payloads into
 * one changed() signal. listen() stops any running thread, tries to open the connection on the
 * caller's thread, then hands that connection (or null) to follow(). follow() reopens a failed
 * connection every kReopenMs and emits missedChanges() after each reopen. wait() is the only place
 * the thread blocks: it polls the wake eventfd together with the socket, so stop() can end the
 * thread while it waits.
 */
#include "gateway/ChangeListener.h"

#include "db/DbError.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zk {
namespace {

// Milliseconds between attempts to reopen; stop() still ends such a pause at once through the
// eventfd.
constexpr int kReopenMs = 1000;

}  // namespace

ChangeListener::ChangeListener(QObject* parent)
    : QObject(parent), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ChangeListener::~ChangeListener() {
    stop();
    if (wake_ >= 0) {
        ::close(wake_);
    }
}

std::shared_ptr<DbConnection> ChangeListener::openListening(const DbParameters& parameters) {
    auto connection = std::make_shared<DbConnection>();
    // The end of a connection that a restart or a dropped database ended is no news here.
    connection->setNoticeHandler([](const QString&) {});
    connection->openWith(parameters);
    connection->execute(QByteArray("LISTEN ") + kChangesChannel);
    return connection;
}

void ChangeListener::listen(const DbParameters& parameters) {
    // At most one follow thread runs, and thread_ is never assigned while joinable, which would
    // call std::terminate.
    stop();
    std::shared_ptr<DbConnection> connection;
    try {
        connection = openListening(parameters);
    } catch (const DbError&) {
        // The thread opens it as soon as it can, and says that changes may have been missed.
    }
    // Cleared only after the old thread has been joined, so the new loop does not end at once.
    stopping_ = false;
    thread_ = std::thread(&ChangeListener::follow, this, parameters, std::move(connection));
}

void ChangeListener::stop() {
    if (!thread_.joinable()) {
        return;
    }
    stopping_ = true;
    const quint64 one = 1;
    // Makes the eventfd counter nonzero, so poll() in wait() sees POLLIN on wake_ and returns.
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
    thread_.join();
    quint64 drained = 0;
    // Drains the counter back to zero after the join, so the next thread's first poll does not
    // wake at once; with EFD_NONBLOCK an empty counter makes the read fail rather than block.
    [[maybe_unused]] const ssize_t read = ::read(wake_, &drained, sizeof drained);
}

bool ChangeListener::wait(int socket, int timeoutMs) {
    pollfd fds[] = {{wake_, POLLIN, 0}, {socket, POLLIN, 0}};
    ::poll(fds, socket < 0 ? 1 : 2, timeoutMs);
    // The poll result is ignored: whether the socket woke it, time ran out or poll failed, only
    // stopping_ decides, and the caller then reads or retries.
    return !stopping_;
}

void ChangeListener::follow(DbParameters parameters, std::shared_ptr<DbConnection> connection) {
    while (!stopping_) {
        if (!connection) {
            try {
                connection = openListening(parameters);
                // Notifications sent while no connection listened are lost, so receivers are told
                // to read everything again.
                Q_EMIT missedChanges();
            } catch (const DbError&) {
                if (!wait(-1, kReopenMs)) {
                    return;
                }
                continue;
            }
        }
        try {
            if (!wait(connection->socket(), -1)) {
                return;
            }
            QStringList parts;
            for (const QByteArray& payload : connection->takeNotifications()) {
                parts.append(QString::fromUtf8(payload));
            }
            if (!parts.isEmpty()) {
                Q_EMIT changed(parts);
            }
        } catch (const DbError&) {
            // The next pass of the loop opens a new connection and then reports missed changes.
            connection.reset();
        }
    }
}

}  // namespace zk

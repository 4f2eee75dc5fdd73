/*
 * Feeds print jobs for random club computers into the database through the feeder's login. It
 * reconnects only when needed and counts the jobs written and the jobs lost.
 */
#include "bench/PrintJobs.h"

#include "bench/ThrowawayCluster.h"

namespace zk::clubday {

PrintJobs::PrintJobs(const ThrowawayCluster& cluster, QString login, QString password,
                     int computers, quint32 seed)
    : cluster_(cluster),
      login_(std::move(login)),
      password_(std::move(password)),
      computers_(computers),
      random_(seed) {}

void PrintJobs::feedOne() {
    const int computer = int(random_.bounded(1, computers_ + 1));
    const QString host =
        QStringLiteral("127.0.%1.%2").arg((computer + 1) / 256).arg((computer + 1) % 256);
    try {
        if (!connection_.isConnected()) {
            cluster_.openAs(connection_, login_, password_);
        }
        connection_.query(
            QStringLiteral(
                "SELECT \"PrintLogFeed\"($1, 'hall', 'page.pdf', $2, 'total', $3, now())"),
            {host.toUtf8(), QByteArray::number(nextJob_),
             QByteArray::number(random_.bounded(1, 4))});
        ++fed_;
    } catch (const DbError&) {
        // Dropping the broken connection makes the next call open a fresh one; nextJob_ still
        // advances, so a lost job's number is not reused.
        connection_.close();
        ++lost_;
    }
    ++nextJob_;
}

}  // namespace zk::clubday

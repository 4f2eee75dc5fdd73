#pragma once

#include "db/DbConnection.h"

#include <QRandomGenerator>

namespace zk::clubday {

class ThrowawayCluster;

// The print server's page log as the print feeder writes it: jobs from random club computers,
// through the feeder's own login, which may do nothing else. The desk charges them.
class PrintJobs {
public:
    PrintJobs(const ThrowawayCluster& cluster, QString login, QString password, int computers,
              quint32 seed);

    // Writes one job; a database that is away (restarting) loses the job, as a feeder that
    // retries later would write it then.
    void feedOne();
    int fed() const { return fed_; }
    int lost() const { return lost_; }

private:
    const ThrowawayCluster& cluster_;
    QString login_;
    QString password_;
    int computers_;
    QRandomGenerator random_;
    DbConnection connection_;
    int nextJob_ = 1;
    int fed_ = 0;
    int lost_ = 0;
};

}  // namespace zk::clubday

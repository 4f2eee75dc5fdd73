#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace zk {

// One line of the print server's page log in its standard format:
//   printer user job-id [date-time] page-number num-copies job-billing
//   job-originating-host-name job-name media sides
// where the page number is "total" on the line that closes a job (its copies are then the
// job's pages), a missing attribute is "-", and the user and the job's name may hold blanks.
struct PageLogLine {
    QString printer;
    QString user;
    int job = 0;
    QDateTime moment;
    QString page;  // a page number, or "total"
    int copies = 0;
    QString host;
    QString jobName;
};

// The line read, or nothing with the reason in `why`.
std::optional<PageLogLine> parsePageLogLine(const QString& line, QString* why);

}  // namespace zk

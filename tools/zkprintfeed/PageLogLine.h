#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace zk {

// One line of the print server's page log in the format the README sets:
//   job-originating-host-name job-id page-number num-copies [date-time] printer job-name
// The fields the print server sets itself come first; the one field a user sets (the job's
// name, copied as it is, blanks and brackets included) comes last, so that nothing a user types
// can move another field. The page number is "total" on the line that closes a job (its copies
// are then the job's pages); a missing attribute is "-".
struct PageLogLine {
    QString host;
    int job = 0;
    QString page;  // a page number, or "total"
    int copies = 0;
    QDateTime moment;
    QString printer;
    QString jobName;
};

// The line read, or nothing with the reason in `why`.
std::optional<PageLogLine> parsePageLogLine(const QString& line, QString* why);

}  // namespace zk

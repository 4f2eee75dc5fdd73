#pragma once

#include <QString>
#include <functional>

namespace zk {

class DbConnection;

// Follows the print server's page log and writes each job line to the club's print log through
// the database function the feeder's login may call. The position reached is kept in a state
// file, so a restart goes on where it stopped; the database ignores a line written before, so a
// line read twice after a crash is never charged twice.
class PageLogFeeder {
public:
    using Report = std::function<void(const QString&)>;

    PageLogFeeder(DbConnection& db, QString logPath, QString statePath, Report report);

    // Writes the complete lines added since the last call (a log that was replaced is read to
    // its end first, then the new one from its start), and returns how many became print jobs. A
    // line that cannot be read, or that the database refuses (a printer name with quotes, no host),
    // is skipped with a report. Any other database failure throws DbError, with the position before
    // the failed line.
    int feedNew();

private:
    // Writes the complete lines of the file from the position on, moving the position.
    int feedFrom(const QString& path);
    // The log the print server renamed when it began the current one, if it still has the
    // lines after the position.
    QString rotatedLog() const;
    bool writeJob(const QString& line, qint64 at);
    void loadPosition();
    void savePosition() const;

    DbConnection& db_;
    QString logPath_;
    QString statePath_;
    Report report_;
    QString fileId_;
    qint64 offset_ = 0;
    bool positionLoaded_ = false;
};

}  // namespace zk

/*
 * Feeds the print server's page log into the database line by line, keeping in a state file which
 * file it read, by device and inode, and how far. feedNew loads that position once, finishes a
 * rotated log whose identity matches the kept one, and restarts at 0 for a new or truncated log.
 * It then reads complete lines and saves the position. Lines that the parser or the database
 * rejects as data are reported and skipped, while other database errors save the position and
 * propagate.
 */
#include "zkprintfeed/PageLogFeeder.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "zkprintfeed/PageLogLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace zk {

namespace {

// Which file the log is: a rotated log is a new file under the same name.
QString fileIdOf(const QString& path) {
    // Device and inode stay the same across a rename, so a log moved to .O or .1 keeps its
    // identity; an empty result means stat failed.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return QString();
    }
    return QString::number(st.st_dev) + u':' + QString::number(st.st_ino);
}

}  // namespace

PageLogFeeder::PageLogFeeder(DbConnection& db, QString logPath, QString statePath, Report report)
    : db_(db),
      logPath_(std::move(logPath)),
      statePath_(std::move(statePath)),
      report_(std::move(report)) {}

void PageLogFeeder::loadPosition() {
    // Set first, so a missing or unreadable state file is not tried again; an empty fileId_ then
    // makes feedNew start the log from 0.
    positionLoaded_ = true;
    QFile state(statePath_);
    if (!state.open(QIODevice::ReadOnly)) {
        return;
    }
    const QStringList fields = QString::fromUtf8(state.readAll()).trimmed().split(u' ');
    bool ok = false;
    const qint64 offset = fields.value(1).toLongLong(&ok);
    // Only exactly "ID OFFSET" with a non-negative offset is accepted; anything else leaves the
    // defaults.
    if (fields.size() == 2 && ok && offset >= 0) {
        fileId_ = fields[0];
        offset_ = offset;
    }
}

void PageLogFeeder::savePosition() const {
    QDir().mkpath(QFileInfo(statePath_).absolutePath());
    QSaveFile state(statePath_);
    if (!state.open(QIODevice::WriteOnly) ||
        state.write((fileId_ + u' ' + QString::number(offset_) + u'\n').toUtf8()) < 0 ||
        !state.commit()) {
        // A failure is only reported; the older saved position then makes the next run reread
        // lines already fed.
        report_(QStringLiteral("cannot keep the position in %1: %2")
                    .arg(statePath_, state.errorString()));
    }
}

QString PageLogFeeder::rotatedLog() const {
    // The print server renames a full log with ".O", a log rotation with ".1".
    for (const char* suffix : {".O", ".1"}) {
        const QString candidate = logPath_ + QLatin1String(suffix);
        if (!fileId_.isEmpty() && fileIdOf(candidate) == fileId_) {
            return candidate;
        }
    }
    return QString();
}

int PageLogFeeder::feedFrom(const QString& path) {
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly)) {
        return 0;
    }
    log.seek(offset_);
    int written = 0;
    while (true) {
        const QByteArray line = log.readLine();
        if (!line.endsWith('\n')) {
            break;  // nothing more, or a line the print server is still writing
        }
        try {
            written += writeJob(QString::fromUtf8(line).trimmed(), offset_) ? 1 : 0;
        } catch (const DbError&) {
            // Saved pointing at the failing line, which is retried on the next call.
            savePosition();
            throw;
        }
        // Advances past every complete line handled, including empty and skipped ones.
        offset_ += line.size();
    }
    return written;
}

int PageLogFeeder::feedNew() {
    if (!positionLoaded_) {
        loadPosition();
    }
    const QString id = fileIdOf(logPath_);
    if (id.isEmpty()) {
        return 0;
    }
    int written = 0;
    if (id != fileId_) {
        // The lines written to the old log after the last read are read to its end first.
        const QString rotated = rotatedLog();
        if (!rotated.isEmpty()) {
            written += feedFrom(rotated);
        }
        fileId_ = id;
        offset_ = 0;
    } else if (QFileInfo(logPath_).size() < offset_) {
        offset_ = 0;  // cut in place
    }
    written += feedFrom(logPath_);
    savePosition();
    return written;
}

bool PageLogFeeder::writeJob(const QString& line, qint64 at) {
    if (line.isEmpty()) {
        return false;
    }
    QString why;
    const std::optional<PageLogLine> entry = parsePageLogLine(line, &why);
    const QString where = logPath_ + u':' + QString::number(at);
    if (!entry) {
        report_(QStringLiteral("skipped %1 (%2): %3").arg(where, why, line.left(200)));
        return false;
    }
    try {
        const DbRows rows = db_.query(
            QStringLiteral("SELECT \"PrintLogFeed\"(\"host\" => $1, \"printer\" => $2, "
                           "\"document\" => $3, \"job\" => $4::integer, \"page\" => $5, "
                           "\"copies\" => $6::integer, \"moment\" => $7::timestamptz) AS id"),
            {entry->host.toUtf8(), entry->printer.toUtf8(), entry->jobName.toUtf8(),
             QByteArray::number(entry->job), entry->page.toUtf8(),
             QByteArray::number(entry->copies), entry->moment.toString(Qt::ISODate).toUtf8()});
        // True only for a non-null id, so a line the database function declines counts as not
        // written.
        return !rows.isNull(0, QStringLiteral("id"));
    } catch (const DbError& error) {
        // What the database refuses as data is the line's fault; anything else is not.
        if (!error.sqlState().startsWith(QLatin1String("22"))) {
            throw;
        }
        report_(QStringLiteral("skipped %1 (%2): %3").arg(where, error.message(), line.left(200)));
        return false;
    }
}

}  // namespace zk

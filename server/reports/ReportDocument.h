#pragma once

#include "db/DbConnection.h"
#include "reports/ReportPage.h"
#include "reports/ReportValueText.h"

#include <QIODevice>
#include <QString>
#include <QVector>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zk {

// What the report shows about its own period and filters, as the operator chose them.
struct ReportHeading {
    QString startDate;
    QString startTime;
    QString endDate;
    QString endTime;
    QString computer;
    QString operatorName;
};

// The report could not be written: a disk that is full, a folder that cannot be written, a
// result without what the document needs.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Writes the report document while the rows arrive, section by section, in UTF-8 and declared
// so; only a slice of it is ever held in memory. Every name and value is escaped, so no text in
// the database can break the document. With a page, the page is given every heading, section
// and row as they are written. Throws ReportError when the device refuses to write.
class ReportDocument : public DbRowSink {
public:
    ReportDocument(QIODevice& out, ReportHeading heading, const QLocale& locale,
                   ReportPage* page = nullptr);

    // The first section also carries the period line, which takes the currency from its first
    // row, so the line is written once that row (or the end of the section) is there.
    void beginSection(const char* tag);
    void columns(const QVector<DbColumn>& columns) override;
    void row(const DbRowView& row) override;
    void endSection();
    // Ends the document and writes out what is still held.
    void finish();

    qint64 rowsWritten() const { return rowsWritten_; }

private:
    struct Column {
        QByteArray attribute;  // " name=\""
        QByteArray name;
        ValueKind kind;
    };

    void writePeriodLine(const std::optional<QByteArrayView>& currency);
    void writeSectionStart();
    void flushIfFull();
    void flush();

    QIODevice& out_;
    ReportPage* page_;
    ReportHeading heading_;
    ReportDateTimeFormat format_;
    QByteArray buffer_;
    QByteArray tag_;
    QVector<DbColumn> pendingColumns_;
    QVector<Column> columns_;
    int currencyColumn_ = -1;
    bool periodWritten_ = false;
    bool sectionStarted_ = false;
    qint64 rowsWritten_ = 0;
    // The texts of the row being written, for the page.
    std::vector<const char*> cells_;
    std::vector<QByteArray> converted_;
};

}  // namespace zk

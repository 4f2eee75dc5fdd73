/*
 * Streams a report as XML into a device and keeps only a buffer of about one slice, which is
 * written out once it reaches kSliceBytes. Each section takes beginSection, columns, any number of
 * rows and endSection, and finish comes once at the end. The period line is written once, ahead of
 * the first section's start, because it needs the currency from that section's first row. So the
 * first section's start waits for that row or for the section's end, while later sections start as
 * soon as their columns are known. A page, when given, receives the same heading, section starts,
 * rows and ends in the same order.
 */
#include "reports/ReportDocument.h"

#include "reports/XmlText.h"

#include <QSet>

namespace zk {
namespace {

// The buffer is written to the device once it holds this many bytes after a row or a section end,
// so it can run past this by one row or one section end.
constexpr qsizetype kSliceBytes = 256 * 1024;

void appendEscaped(QByteArray& out, const QString& text) {
    appendXmlEscaped(out, text.toUtf8());
}

}  // namespace

ReportDocument::ReportDocument(QIODevice& out, ReportHeading heading, const QLocale& locale,
                               ReportPage* page)
    : out_(out), page_(page), heading_(std::move(heading)), format_(locale) {
    // The extra room lets the row that crosses kSliceBytes usually fit without the buffer growing.
    buffer_.reserve(kSliceBytes + 64 * 1024);
    buffer_.append(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
        "<?xml-stylesheet type=\"text/xsl\" href=\"zkreport.xsl\"?>\r\n"
        "<DATAPACKET Version=\"2.0\">\r\n"
        "\r\n");
}

// Only per-section state is reset here; the period line and the row count carry over from section
// to section.
void ReportDocument::beginSection(const char* tag) {
    tag_ = tag;
    sectionStarted_ = false;
    pendingColumns_.clear();
    columns_.clear();
    currencyColumn_ = -1;
}

void ReportDocument::columns(const QVector<DbColumn>& columns) {
    pendingColumns_ = columns;
    QSet<QByteArray> taken;
    for (int c = 0; c < columns.size(); ++c) {
        QByteArray name = xmlAttributeName(columns[c].name);
        // Two columns that read alike in lower case would make the same attribute twice.
        for (int n = 2; taken.contains(name); ++n) {
            // For example, a second column that maps to the same name becomes name_2 and a third
            // becomes name_3, each suffix tested against the names already taken.
            name = xmlAttributeName(columns[c].name) + '_' + QByteArray::number(n);
        }
        taken.insert(name);
        // The attribute text is built once here, so each row only appends it.
        columns_.append({' ' + name + "=\"", name, valueKindOfType(columns[c].typeOid)});
        // The currency column is found by its exact name, and its value in the first row goes into
        // the period line.
        if (columns[c].name == u"currency") {
            currencyColumn_ = c;
        }
    }
    // Only sections after the one that carried the period line start here; the first one waits for
    // its first row.
    if (periodWritten_) {
        writeSectionStart();
    }
}

void ReportDocument::row(const DbRowView& row) {
    // A null currency cell gives an empty currency attribute.
    if (!periodWritten_) {
        writePeriodLine(row.isNull(currencyColumn_) ? QByteArrayView()
                                                    : row.value(currencyColumn_));
        writeSectionStart();
    }
    buffer_.append("    <ROW");
    cells_.clear();
    converted_.clear();
    // Cells are read by position, so each row must have the columns of the last columns() call in
    // the same order.
    for (int c = 0; c < columns_.size(); ++c) {
        const Column& column = columns_[c];
        buffer_.append(column.attribute);
        // libpq's values end with a zero byte, so they serve the page as they are.
        const char* cell = "";
        // A null cell, and any cell of kind Other, leaves the attribute empty and gives the page
        // an empty text.
        if (!row.isNull(c)) {
            const QByteArrayView value = row.value(c);
            switch (column.kind) {
                case ValueKind::Integer:
                    buffer_.append(value);
                    cell = value.data();
                    break;
                case ValueKind::Decimal:
                    // converted_ keeps the converted texts alive until the next row, because
                    // cells_ points into them.
                    cell = converted_.emplace_back(twoDecimals(value)).constData();
                    buffer_.append(converted_.back());
                    break;
                case ValueKind::Boolean:
                    // Any value other than t is written as 0.
                    cell = value == "t" ? "1" : "0";
                    buffer_.append(cell);
                    break;
                case ValueKind::Text:
                    appendXmlEscaped(buffer_, value);
                    cell = value.data();
                    break;
                case ValueKind::TimeStamp:
                    cell =
                        converted_.emplace_back(format_.timeStampText(value).toUtf8()).constData();
                    appendXmlEscaped(buffer_, converted_.back());
                    break;
                case ValueKind::Other:
                    break;
            }
        }
        buffer_.append('"');
        cells_.push_back(cell);
    }
    buffer_.append(" />\r\n");
    // The page gets the texts as written here, with decimals and timestamps converted but nothing
    // escaped.
    if (page_) {
        page_->row(cells_);
    }
    ++rowsWritten_;
    flushIfFull();
}

void ReportDocument::endSection() {
    // An empty first section still needs the period line, so it is written here with an empty
    // currency.
    if (!periodWritten_) {
        writePeriodLine(std::nullopt);
    }
    // A section whose start was never written, such as an empty first section, gets its start here
    // with whatever columns are pending.
    if (!sectionStarted_) {
        writeSectionStart();
    }
    buffer_.append("  </ROWDATA>\r\n</" + tag_ + ">\r\n");
    if (page_) {
        page_->endSection();
    }
    flushIfFull();
}

void ReportDocument::finish() {
    buffer_.append("</DATAPACKET>\r\n");
    flush();
}

void ReportDocument::writePeriodLine(const std::optional<QByteArrayView>& currency) {
    // The currency column is required even when there are no rows, so a first section without one
    // fails the whole report.
    if (currencyColumn_ < 0) {
        throw ReportError(
            QStringLiteral("the section %1 has no currency column").arg(QString::fromLatin1(tag_)));
    }
    // One table gives the names both for the XML attributes and for the page, so both come in the
    // same order.
    const std::pair<const char*, const QString*> attributes[] = {
        {"startdate", &heading_.startDate}, {"starttime", &heading_.startTime},
        {"enddate", &heading_.endDate},     {"endtime", &heading_.endTime},
        {"computer", &heading_.computer},   {"operator", &heading_.operatorName}};
    buffer_.append("<PERIOD ");
    for (const auto& [name, value] : attributes) {
        buffer_.append(name).append(" = \"");
        appendEscaped(buffer_, *value);
        buffer_.append("\" ");
    }
    buffer_.append("currency = \"");
    if (currency) {
        appendXmlEscaped(buffer_, *currency);
    }
    buffer_.append("\" />\r\n");
    periodWritten_ = true;
    if (page_) {
        std::vector<std::pair<QByteArray, QByteArray>> texts;
        for (const auto& [name, value] : attributes) {
            texts.emplace_back(name, value->toUtf8());
        }
        texts.emplace_back("currency", currency ? currency->toByteArray() : QByteArray());
        page_->period(texts);
    }
}

void ReportDocument::writeSectionStart() {
    // FIELDS lists the database's column names, while the rows and the page use the deduplicated
    // attribute names.
    buffer_.append('<' + tag_ +
                   ">\r\n  <METADATA>\r\n    <TITLE name = \"\" />\r\n    <FIELDS>\r\n");
    for (const DbColumn& column : pendingColumns_) {
        buffer_.append("      <FIELD attrname=\"");
        appendEscaped(buffer_, column.name);
        buffer_.append("\"/>\r\n");
    }
    buffer_.append(
        "    </FIELDS>\r\n"
        "    <PARAMS DEFAULT_ORDER=\"1 2\" PRIMARY_KEY=\"1 2\" LCID=\"1033\"/>\r\n"
        "  </METADATA>\r\n  <ROWDATA>\r\n");
    sectionStarted_ = true;
    if (page_) {
        QList<QByteArray> fields;
        for (const Column& column : columns_) {
            fields.append(column.name);
        }
        page_->beginSection(tag_, fields);
    }
}

void ReportDocument::flushIfFull() {
    if (buffer_.size() >= kSliceBytes) {
        flush();
    }
}

void ReportDocument::flush() {
    // A short write counts as a failure, and in that case the buffer is not emptied.
    if (!buffer_.isEmpty() && out_.write(buffer_) != buffer_.size()) {
        throw ReportError(out_.errorString());
    }
    buffer_.resize(0);
}

}  // namespace zk

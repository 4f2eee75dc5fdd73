#include "ReportDocument.h"

#include "XmlText.h"

#include <QSet>

namespace zk {
namespace {

constexpr qsizetype kSliceBytes = 256 * 1024;

void appendEscaped(QByteArray& out, const QString& text) {
    appendXmlEscaped(out, text.toUtf8());
}

}  // namespace

ReportDocument::ReportDocument(QIODevice& out, ReportHeading heading, const QLocale& locale)
    : out_(out), heading_(std::move(heading)), format_(locale) {
    buffer_.reserve(kSliceBytes + 64 * 1024);
    buffer_.append(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
        "<?xml-stylesheet type=\"text/xsl\" href=\"zkreport.xsl\"?>\r\n"
        "<DATAPACKET Version=\"2.0\">\r\n"
        "\r\n");
}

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
            name = xmlAttributeName(columns[c].name) + '_' + QByteArray::number(n);
        }
        taken.insert(name);
        columns_.append({' ' + name + "=\"", valueKindOfType(columns[c].typeOid)});
        if (columns[c].name == u"currency") {
            currencyColumn_ = c;
        }
    }
    if (periodWritten_) {
        writeSectionStart();
    }
}

void ReportDocument::row(const DbRowView& row) {
    if (!periodWritten_) {
        writePeriodLine(row.isNull(currencyColumn_) ? QByteArrayView()
                                                    : row.value(currencyColumn_));
        writeSectionStart();
    }
    buffer_.append("    <ROW");
    for (int c = 0; c < columns_.size(); ++c) {
        const Column& column = columns_[c];
        buffer_.append(column.attribute);
        if (!row.isNull(c)) {
            const QByteArrayView value = row.value(c);
            switch (column.kind) {
                case ValueKind::Integer:
                    buffer_.append(value);
                    break;
                case ValueKind::Decimal:
                    buffer_.append(twoDecimals(value));
                    break;
                case ValueKind::Boolean:
                    buffer_.append(value == "t" ? '1' : '0');
                    break;
                case ValueKind::Text:
                    appendXmlEscaped(buffer_, value);
                    break;
                case ValueKind::TimeStamp:
                    appendEscaped(buffer_, format_.timeStampText(value));
                    break;
                case ValueKind::Other:
                    break;
            }
        }
        buffer_.append('"');
    }
    buffer_.append(" />\r\n");
    ++rowsWritten_;
    flushIfFull();
}

void ReportDocument::endSection() {
    if (!periodWritten_) {
        writePeriodLine(std::nullopt);
    }
    if (!sectionStarted_) {
        writeSectionStart();
    }
    buffer_.append("  </ROWDATA>\r\n</" + tag_ + ">\r\n");
    flushIfFull();
}

void ReportDocument::finish() {
    buffer_.append("</DATAPACKET>\r\n");
    flush();
}

void ReportDocument::writePeriodLine(const std::optional<QByteArrayView>& currency) {
    if (currencyColumn_ < 0) {
        throw ReportError(
            QStringLiteral("the section %1 has no currency column").arg(QString::fromLatin1(tag_)));
    }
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
}

void ReportDocument::writeSectionStart() {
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
}

void ReportDocument::flushIfFull() {
    if (buffer_.size() >= kSliceBytes) {
        flush();
    }
}

void ReportDocument::flush() {
    if (!buffer_.isEmpty() && out_.write(buffer_) != buffer_.size()) {
        throw ReportError(out_.errorString());
    }
    buffer_.resize(0);
}

}  // namespace zk

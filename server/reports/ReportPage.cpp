/*
 * Turns the report, fed one heading, section and row at a time, into one HTML page through an XSLT
 * style sheet, so that a long section need not be held whole. Maker keeps a frame document with
 * the heading and each section's field list, and it collects rows in a slice document for each
 * section. When a slice fills, it is transformed into a temporary part file, and that section
 * later leaves one row of sums in the frame; a short section's rows are copied into the frame
 * instead. At the end the frame is transformed once, and its marker comments are replaced by the
 * charts and the part files.
 */
#include "reports/ReportPage.h"

#include "reports/ColumnSums.h"
#include "reports/ReportChartSvg.h"
#include "reports/ReportDocument.h"

#include <libxml/HTMLtree.h>
#include <libxml/parser.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zk {
namespace {

struct DocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct SheetDeleter {
    void operator()(xsltStylesheet* sheet) const { xsltFreeStylesheet(sheet); }
};
struct PrefsDeleter {
    void operator()(xsltSecurityPrefs* prefs) const { xsltFreeSecurityPrefs(prefs); }
};
struct ContextDeleter {
    void operator()(xsltTransformContext* context) const { xsltFreeTransformContext(context); }
};
struct XmlCharDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using Doc = std::unique_ptr<xmlDoc, DocDeleter>;

const xmlChar* xml(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

// libxml2 reports its errors through a callback; the last one says what went wrong.
QString& lastXmlError() {
    // Per thread and emptied only by ReportPage's constructor, so it gathers every libxml2 and
    // libxslt message since that page was made.
    thread_local QString message;
    return message;
}

void collectXmlError(void*, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char text[1024];
    // Each call's text is cut to fit 1023 bytes and added to what came before.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    lastXmlError() += QString::fromUtf8(text);
}

ReportError transformError(const QString& what) {
    const QString detail = lastXmlError().trimmed();
    return ReportError(detail.isEmpty() ? what : what + QStringLiteral(": ") + detail);
}

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

int writeToFile(void* file, const char* data, int length) {
    // A short write returns -1, which the libxml2 output buffer takes as an error, so
    // xmlOutputBufferClose then reports a failure.
    return static_cast<QIODevice*>(file)->write(data, length) == length ? length : -1;
}

}  // namespace

class ReportPage::Maker {
public:
    Maker(const ReportFiles& files, ReportChartTexts chartTexts, int sliceRows)
        : files_(files), chartTexts_(std::move(chartTexts)), sliceRows_(sliceRows) {
        // Transforms may not write files, create folders or use the network; other options keep
        // the defaults of a new preference set.
        for (const xsltSecurityOption option :
             {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_READ_NETWORK,
              XSLT_SECPREF_WRITE_NETWORK}) {
            xsltSetSecurityPrefs(prefs_.get(), option, xsltSecurityForbid);
        }
        // The sheet is parsed once and reused for every slice and for the final page.
        sheet_.reset(xsltParseStylesheetFile(xml(nativePath(files.styleSheet).constData())));
        if (!sheet_) {
            throw transformError(
                QStringLiteral("the style sheet %1 cannot be read").arg(files.styleSheet));
        }
        // The frame holds the heading and each section's field list, plus either that section's
        // rows or one row of its sums.
        frame_.reset(xmlNewDoc(xml("1.0")));
        frameRoot_ = xmlNewDocNode(frame_.get(), nullptr, xml("DATAPACKET"), nullptr);
        xmlDocSetRootElement(frame_.get(), frameRoot_);
    }

    void period(const std::vector<std::pair<QByteArray, QByteArray>>& attributes) {
        // ReportDocument sends the heading before its first section starts, so PERIOD comes first
        // in the frame and each slice made later copies it in newSlice().
        period_ = xmlNewChild(frameRoot_, nullptr, xml("PERIOD"), nullptr);
        for (const auto& [name, value] : attributes) {
            xmlNewProp(period_, xml(name.constData()), xml(value.constData()));
            if (name == "currency") {
                // Kept for the charts, which write money with this currency.
                currency_ = value;
            }
        }
        if (section_) {
            // The heading came with the first row of the first section.
            xmlAddChild(xmlDocGetRootElement(section_->slice.get()),
                        xmlDocCopyNode(period_, section_->slice.get(), 1));
        }
    }

    void beginSection(const QByteArray& name, const QList<QByteArray>& fields) {
        charts_.beginSection(name, fields);
        // Sections that only feed the pictures get no frame entry and no slice; their rows go to
        // the chart data alone.
        picturesOnly_ = ReportChartData::picturesOnly(name);
        if (picturesOnly_) {
            return;
        }
        section_ = std::make_unique<Section>();
        section_->name = name;
        section_->fields = fields;
        section_->frameSection = xmlNewChild(frameRoot_, nullptr, xml(name.constData()), nullptr);
        xmlNode* list =
            xmlNewChild(xmlNewChild(section_->frameSection, nullptr, xml("METADATA"), nullptr),
                        nullptr, xml("FIELDS"), nullptr);
        for (const QByteArray& field : fields) {
            xmlNewProp(xmlNewChild(list, nullptr, xml("FIELD"), nullptr), xml("attrname"),
                       xml(field.constData()));
        }
        newSlice();
    }

    void row(const std::vector<const char*>& values) {
        charts_.row(values);
        if (picturesOnly_) {
            return;
        }
        Section& section = *section_;
        xmlNode* row = xmlNewChild(section.sliceRows, nullptr, xml("ROW"), nullptr);
        // Values beyond the known fields are dropped, and each value is named like the document's
        // row attribute.
        for (size_t c = 0; c < values.size() && c < size_t(section.fields.size()); ++c) {
            xmlNewProp(row, xml(section.fields[qsizetype(c)].constData()), xml(values[c]));
        }
        // GENERALREPORT is never sliced, so all its rows stay in memory and go into the frame.
        // With sliceRows 1000, the 1000th row of any other section draws the slice, and a new one
        // begins.
        if (++section.rowsInSlice >= sliceRows_ && section.name != "GENERALREPORT") {
            drawSlice();
        }
    }

    void endSection() {
        // exchange clears the flag and at the same time tells whether this section has a slice to
        // finish.
        if (!std::exchange(picturesOnly_, false)) {
            finishSection();
        }
    }

    void writePage() {
        // Transformed with no parameters, the frame becomes the whole page, holding marker
        // comments where long sections and pictures go.
        const Doc page = transform(frame_.get(), nullptr);
        xmlChar* text = nullptr;
        int length = 0;
        if (xsltSaveResultToString(&text, &length, page.get(), sheet_.get()) != 0) {
            throw transformError(QStringLiteral("the report cannot be transformed"));
        }
        // owned frees libxml2's text when the method ends; frame only points into it.
        const std::unique_ptr<xmlChar, XmlCharDeleter> owned(text);
        const QByteArray frame =
            QByteArray::fromRawData(reinterpret_cast<const char*>(text), length);
        QSaveFile out(files_.page);
        if (!out.open(QIODevice::WriteOnly)) {
            throw pageError(out.errorString());
        }
        // The sheet marks where the long sections' rows and the pictures go.
        static const QByteArray marker("<!--zk-");
        qsizetype from = 0;
        // For example, <!--zk-rows X--> gives the mark rows X, and the part drawn for section X is
        // copied in its place. A marker without a closing --> ends the search, and the rest is
        // written unchanged.
        for (qsizetype at; (at = frame.indexOf(marker, from)) >= 0;) {
            const qsizetype end = frame.indexOf("-->", at);
            if (end < 0) {
                break;
            }
            write(out, frame.mid(from, at - from));
            const QByteArray mark = frame.mid(at + marker.size(), end - at - marker.size());
            if (mark == "charts") {
                write(out, drawReportCharts(charts_, chartTexts_, currency_));
            } else if (mark.startsWith("rows ")) {
                // A section that was never sliced has no part, so its marker just disappears, as
                // does any mark that is not recognised.
                if (const auto part = parts_.find(mark.mid(5)); part != parts_.end()) {
                    copyPart(*part->second, out);
                }
            }
            // Skips the three characters of -->.
            from = end + 3;
        }
        write(out, frame.mid(from));
        if (!out.commit()) {
            throw pageError(out.errorString());
        }
    }

private:
    struct Section {
        QByteArray name;
        QList<QByteArray> fields;  // the rows' attribute names
        xmlNode* frameSection = nullptr;
        Doc slice;
        xmlNode* sliceRows = nullptr;
        int rowsInSlice = 0;
        bool sliced = false;
        ColumnSums sums;
    };

    // A document of the heading and one section holding the rows of one slice.
    void newSlice() {
        // The previous slice is freed, so only rows not yet drawn are held.
        section_->slice.reset(xmlNewDoc(xml("1.0")));
        xmlNode* root = xmlNewDocNode(section_->slice.get(), nullptr, xml("DATAPACKET"), nullptr);
        xmlDocSetRootElement(section_->slice.get(), root);
        // The copied heading makes each slice a complete document like the frame.
        if (period_) {
            xmlAddChild(root, xmlDocCopyNode(period_, section_->slice.get(), 1));
        }
        xmlNode* section = xmlNewChild(root, nullptr, xml(section_->name.constData()), nullptr);
        section_->sliceRows = xmlNewChild(section, nullptr, xml("ROWDATA"), nullptr);
        section_->rowsInSlice = 0;
    }

    void drawSlice() {
        Section& section = *section_;
        // Sums are added before the slice is drawn and replaced, so they cover every row of the
        // section.
        for (xmlNode* row = section.sliceRows->children; row; row = row->next) {
            if (row->type == XML_ELEMENT_NODE) {
                section.sums.add(row);
            }
        }
        // One part per section name, made on the first slice in the report folder, where
        // QTemporaryFile turns XXXXXX into a unique text. A later section with the same name
        // appends to the same part.
        std::unique_ptr<QTemporaryFile>& part = parts_[section.name];
        if (!part) {
            part = std::make_unique<QTemporaryFile>(
                files_.folder + u'/' +
                ReportFiles::partPattern().replace(u'*', QStringLiteral("XXXXXX")));
            if (!part->open()) {
                throw pageError(part->errorString());
            }
        }
        // The sheet gets zkRowsOnly set to 1 when it draws a slice, and no parameter when it draws
        // the frame.
        const char* rowsOnly[] = {"zkRowsOnly", "1", nullptr};
        const Doc rows = transform(section.slice.get(), rowsOnly);
        xmlOutputBuffer* out = xmlOutputBufferCreateIO(writeToFile, nullptr, part.get(),
                                                       xmlFindCharEncodingHandler("UTF-8"));
        // Each top node except the document type is written as HTML, one per line, so the part can
        // be pasted into the page unchanged.
        for (xmlNode* node = rows->children; node; node = node->next) {
            if (node->type != XML_DTD_NODE) {
                htmlNodeDumpFormatOutput(out, rows.get(), node, "UTF-8", 1);
                xmlOutputBufferWrite(out, 1, "\n");
            }
        }
        // Closing flushes the buffer, and a failed write in writeToFile makes it return a negative
        // count.
        if (xmlOutputBufferClose(out) < 0) {
            throw pageError(part->errorString());
        }
        section.sliced = true;
        newSlice();
    }

    void finishSection() {
        if (!section_) {
            return;
        }
        Section& section = *section_;
        xmlNode* frameRows = xmlNewChild(section.frameSection, nullptr, xml("ROWDATA"), nullptr);
        if (section.sliced) {
            // Rows left after the last full slice are drawn now: with 2500 rows and slices of 1000
            // this draws the last 500, and with exactly 2000 it draws nothing.
            if (section.rowsInSlice > 0) {
                drawSlice();
            }
            // The frame gets a single ROW with the section's sums, marked zk-rows="1".
            xmlNode* stand = xmlNewChild(frameRows, nullptr, xml("ROW"), nullptr);
            section.sums.writeTo(stand);
            xmlNewProp(stand, xml("zk-rows"), xml("1"));
        } else {
            // A section that never filled a slice has its rows copied into the frame, where the
            // final transform draws them.
            for (xmlNode* row = section.sliceRows->children; row; row = row->next) {
                xmlAddChild(frameRows, xmlDocCopyNode(row, frame_.get(), 1));
            }
        }
        section_.reset();
    }

    Doc transform(xmlDoc* document, const char** parameters) {
        const std::unique_ptr<xsltTransformContext, ContextDeleter> context(
            xsltNewTransformContext(sheet_.get(), document));
        if (!context || xsltSetCtxtSecurityPrefs(prefs_.get(), context.get()) != 0) {
            throw transformError(QStringLiteral("the report cannot be transformed"));
        }
        Doc result(xsltApplyStylesheetUser(sheet_.get(), document, parameters, nullptr, nullptr,
                                           context.get()));
        if (!result || context->state != XSLT_STATE_OK) {
            throw transformError(QStringLiteral("the report cannot be transformed"));
        }
        return result;
    }

    void copyPart(QTemporaryFile& part, QSaveFile& out) {
        if (!part.seek(0)) {
            throw pageError(part.errorString());
        }
        while (!part.atEnd()) {
            // Copied in pieces of 1 MiB, so a large part is never read whole.
            write(out, part.read(1 << 20));
        }
    }

    void write(QSaveFile& out, QByteArrayView data) {
        if (out.write(data.data(), data.size()) != data.size()) {
            throw pageError(out.errorString());
        }
    }

    ReportError pageError(const QString& reason) const {
        return ReportError(
            QStringLiteral("the page %1 cannot be written: %2").arg(files_.page, reason));
    }

    const ReportFiles& files_;
    const ReportChartTexts chartTexts_;
    const int sliceRows_;
    std::unique_ptr<xsltSecurityPrefs, PrefsDeleter> prefs_{xsltNewSecurityPrefs()};
    std::unique_ptr<xsltStylesheet, SheetDeleter> sheet_;
    Doc frame_;
    xmlNode* frameRoot_ = nullptr;
    xmlNode* period_ = nullptr;
    std::unique_ptr<Section> section_;
    std::map<QByteArray, std::unique_ptr<QTemporaryFile>> parts_;
    ReportChartData charts_;
    bool picturesOnly_ = false;
    QByteArray currency_;
};

ReportPage::ReportPage(const ReportFiles& files, ReportChartTexts chartTexts, int sliceRows) {
    // libxml2 sets up its globals once, before any thread parses.
    static std::once_flag initialised;
    std::call_once(initialised, xmlInitParser);
    // Messages from an earlier page on this thread are dropped, so the errors reported belong to
    // this page.
    lastXmlError().clear();
    xmlSetGenericErrorFunc(nullptr, collectXmlError);
    xsltSetGenericErrorFunc(nullptr, collectXmlError);
    // A slice size below 1 is raised to 1, so a slice holds at least one row.
    maker_ = std::make_unique<Maker>(files, std::move(chartTexts), std::max(1, sliceRows));
}

ReportPage::~ReportPage() = default;

void ReportPage::period(const std::vector<std::pair<QByteArray, QByteArray>>& attributes) {
    maker_->period(attributes);
}

void ReportPage::beginSection(const QByteArray& tag, const QList<QByteArray>& fields) {
    maker_->beginSection(tag, fields);
}

void ReportPage::row(const std::vector<const char*>& values) {
    maker_->row(values);
}

void ReportPage::endSection() {
    maker_->endSection();
}

void ReportPage::finish() {
    maker_->writePage();
}

}  // namespace zk

#pragma once

#include "reports/ReportChartSvg.h"
#include "reports/ReportFiles.h"

#include <QByteArray>
#include <QList>
#include <memory>
#include <utility>
#include <vector>

namespace zk {

// How many rows of one section are drawn at once; a section with no more stays whole.
constexpr int kReportSliceRows = 2000;

// Makes the page of the report with libxslt and the report's style sheet while the rows of the
// document arrive. A section with more rows than sliceRows is drawn slice by slice through the
// style sheet's ROW templates and kept in a file of its own, while the rest of the page sees one
// row in place of that section's rows, carrying the sums of its numbers for the totals; so the
// memory it takes does not grow with the report. The general totals are always drawn whole. The
// style sheet may read and write no other file and reach no network. Where the sheet writes the
// comment zk-charts the page gets the report's pictures, drawn from the same rows (see
// ReportChartData). Throws ReportError.
class ReportPage {
public:
    // Reads the style sheet.
    explicit ReportPage(const ReportFiles& files, ReportChartTexts chartTexts = {},
                        int sliceRows = kReportSliceRows);
    ~ReportPage();
    ReportPage(const ReportPage&) = delete;
    ReportPage& operator=(const ReportPage&) = delete;

    // The attributes of the heading, as names and texts.
    void period(const std::vector<std::pair<QByteArray, QByteArray>>& attributes);
    void beginSection(const QByteArray& tag, const QList<QByteArray>& fields);
    // One text per field, as the document holds it before escaping.
    void row(const std::vector<const char*>& values);
    void endSection();
    // Draws what is left and writes the page; it appears only when the whole of it was written.
    void finish();

private:
    class Maker;
    std::unique_ptr<Maker> maker_;
};

}  // namespace zk

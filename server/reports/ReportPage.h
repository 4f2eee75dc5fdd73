#pragma once

#include "ReportFiles.h"

namespace zk {

// How many rows of one section are drawn at once; a section with no more stays whole.
constexpr int kReportSliceRows = 2000;

// Makes the page from the document and its style sheet with libxslt. The document is read as a
// stream, and a section with more rows than sliceRows is drawn slice by slice through the style
// sheet's ROW templates and stitched into the page, while the rest of the page sees one row in
// place of that section's rows, carrying the sums of its numbers for the totals. So the memory
// it takes does not grow with the report. The general totals are always drawn whole. The page
// appears only when the whole of it could be written; the style sheet may read and write no
// other file and reach no network. Throws ReportError.
void transformReport(const ReportFiles& files, int sliceRows = kReportSliceRows);

}  // namespace zk

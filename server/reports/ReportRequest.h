#pragma once

#include "datetime/zkdatetime.h"
#include "gateway/ProcCall.h"
#include "reports/ReportChartSvg.h"
#include "reports/ReportDocument.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

namespace zk {

// One period report as the operator asked for it.
struct ReportRequest {
    TDateTime begin;
    TDateTime end;
    QString operatorName;         // empty: every operator
    std::optional<int> computer;  // nothing: every computer
    bool details = true;          // the detailed sections too
    ReportHeading heading;
    QByteArray styleSheet;  // UTF-8
    // Read where the request is made: the report is made on a thread of its own.
    ReportChartTexts chartTexts = ReportChartTexts::translated();
};

// One section of the document and the call whose rows fill it.
struct ReportSection {
    const char* tag;
    ProcCall call;
};

// The sections in the order the document holds them: the totals, the ledger journal, the rows
// of the pictures and the log, and with details the sessions, the journal, repairs, silent
// computers and club, and goods.
QVector<ReportSection> reportSections(const ReportRequest& request);

}  // namespace zk

/*
 * Turns one report request into the ordered list of sections whose procedure calls fill the
 * document. reportCall always gives a call the begin and end of the period, and adds the operator
 * and the computer only when its filter bits ask for them. reportSections builds the four sections
 * every report has and appends six more when details are asked for.
 */
#include "reports/ReportRequest.h"

namespace zk {
namespace {

// Bits for reportCall's filters argument; kPeriod is zero, so passing it alone adds only the two
// dates.
enum Filters { kPeriod = 0, kOperator = 1, kComputer = 2 };

ProcCall reportCall(const char* name, const ReportRequest& request, int filters) {
    ProcCall call{QString::fromLatin1(name)};
    call.dateTime(QStringLiteral("begin"), request.begin)
        .dateTime(QStringLiteral("end"), request.end);
    if (filters & kOperator) {
        // A blank stands for every operator.
        call.text(QStringLiteral("OperatorName"),
                  request.operatorName.isEmpty() ? QStringLiteral(" ") : request.operatorName);
    }
    // Left out, the computer filter is the database's NULL: every computer.
    if ((filters & kComputer) && request.computer) {
        call.integer(QStringLiteral("CompNumber"), *request.computer);
    }
    return call;
}

}  // namespace

QVector<ReportSection> reportSections(const ReportRequest& request) {
    // The log call is built bare: it gets no period and no filters.
    QVector<ReportSection> sections{
        {"GENERALREPORT", reportCall("spzk_repGeneral", request, kOperator | kComputer)},
        // What left the till outside the tariff, and who let it, is in every report.
        {"LEDGERREPORT", reportCall("spzk_repJournal", request, kOperator)},
        {"CHARTREPORT", reportCall("spzk_repCharts", request, kOperator | kComputer)},
        {"LOGREPORT", ProcCall(QStringLiteral("spzk_repLogs"))},
    };
    if (request.details) {
        // The detailed sections go after the four base ones, so the document keeps this order.
        sections += {
            {"DETAILREPORT", reportCall("spzk_repDetails", request, kOperator | kComputer)},
            {"JOURNALOPREPORT", reportCall("spzk_repJournalOp", request, kOperator)},
            {"REPAIRREPORT", reportCall("spzk_repRepair", request, kOperator | kComputer)},
            {"UNCONTROLREPORT", reportCall("spzk_repUncontrol", request, kComputer)},
            {"UNCONTROLCLUBREPORT", reportCall("spzk_repUncontrolClub", request, kPeriod)},
            {"SERVICESREPORT", reportCall("spzk_repServices", request, kOperator)},
        };
    }
    return sections;
}

}  // namespace zk

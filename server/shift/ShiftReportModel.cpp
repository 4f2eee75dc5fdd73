/*
 * Computes the current shift's money from one row of the ReportCurrent query, formats it as
 * translated statement lines, and records a close with ReportCurrentInsert. figures() splits the
 * sessions' money into time, traffic and printing, and takes the cash total from whole cents.
 * statement() only formats figures it is given. close() reads the figures again, so the sum it
 * records and reports is the one at the moment of closing.
 */
#include "shift/ShiftReportModel.h"

#include "base/ValueText.h"
#include "base/zkcommon.h"
#include "club/SessionFigures.h"
#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "gateway/ProcCall.h"
#include "lang/ZKlangutils.h"

#include <algorithm>

namespace zk {

ShiftFigures ShiftReportModel::figures() {
    Gateway& gateway = core_.gateway();
    ShiftFigures f;
    // The server's clock marks the end. The same moment goes to the query as the new shift point,
    // so the figures and the period agree.
    f.end = gateway.ServerNow();
    const ResultSet rows = gateway.OpenQuery(
        ProcCall(QStringLiteral("ReportCurrent")).dateTime(QStringLiteral("NewShiftPoint"), f.end));
    // No row means a shift with no length and no money: start equals end and every sum stays zero.
    if (rows.isEmpty()) {
        f.start = f.end;
        return f;
    }
    const TOptions& options = core_.options();
    const double sessions = rows.number(0, QStringLiteral("time"));
    f.start = rows.dateTime(0, QStringLiteral("LastShiftPoint"));
    f.serviceMoney = rows.number(0, QStringLiteral("service"));
    // The sessions' money holds what they were charged for traffic and pages; the statement
    // shows those apart, as far as the shift took money for sessions at all: usage charged
    // against money taken in an earlier shift does not make this shift's time money negative.
    const double taken = std::max(sessions, 0.0);
    f.trafficMoney =
        std::min(trafficCost(quint64(rows.integer(0, QStringLiteral("traffic"))), options), taken);
    f.printedMoney = std::min(printCost(rows.integer(0, QStringLiteral("printed")), options),
                              taken - f.trafficMoney);
    // Time money is what remains of the sessions' money. Example: sessions 10, traffic cost 4,
    // print cost 8 gives traffic 4, printed min(8, 10 - 4) = 6, time 0. With sessions -3, taken is
    // 0, so traffic and printed are both 0 and time is -3.
    f.timeMoney = sessions - f.trafficMoney - f.printedMoney;
    f.accountsPaid = rows.number(0, QStringLiteral("accountspay"));
    f.accountsReturned = rows.number(0, QStringLiteral("accountsreturn"));
    // total() is built from this cents count, not from the lines above.
    f.cashCents = rows.integer(0, QStringLiteral("cents"));
    return f;
}

QStringList ShiftReportModel::statement(const ShiftFigures& f) {
    const auto line = [](const char* key, double money) -> QString {
        return Translate(key) + QStringLiteral(" = ") + moneyText(money);
    };
    // A manager login shows dashes instead of an operator name.
    const QString operatorName = core_.isManager() ? QStringLiteral("-----") : core_.userName();
    return {
        u'>' + Translate("lblIntervalShift"),
        Translate("lblStartDate") + QStringLiteral(": ") + FormatProcDateTime(f.start),
        Translate("lblEndDate") + QStringLiteral(": ") + FormatProcDateTime(f.end),
        Translate("subOperator") + QStringLiteral(": ") + operatorName,
        QString(),
        u'>' + Translate("lblSummary"),
        line("lblTimeNal", f.timeMoney),
        line("lblServiceNal", f.serviceMoney),
        line("lblTrafficNal", f.trafficMoney),
        line("lblPrintedNal", f.printedMoney),
        line("lblAccountsPayNal", f.accountsPaid),
        line("lblAccountsReturnNal", f.accountsReturned),
        line("lblItogoNal", f.total()),
        line("lblRestMoney", club_.UnspentPrepaid()),
    };
}

bool ShiftReportModel::mayClose() const {
    // Closing is allowed exactly when the login lacks the fnRemoteControl right.
    return !core_.actions().ActionAllowed(Action::fnRemoteControl);
}

double ShiftReportModel::close(TDateTime start, const QString& comment) {
    // The figures are read again rather than taken from the caller, so money taken since the
    // statement was shown is counted. The shift start still comes from the caller.
    const ShiftFigures f = figures();
    core_.gateway().ExecProc(ProcCall(QStringLiteral("ReportCurrentInsert"))
                                 .dateTime(QStringLiteral("moment"), f.end)
                                 .money(QStringLiteral("summa"), f.total())
                                 .text(QStringLiteral("comment"), SanitizeText(comment))
                                 .dateTime(QStringLiteral("ShiftPoint"), start));
    // The console message carries the same fresh total that is recorded and returned.
    core_.console().Add(1, 1, Translate("CompleteShiftOk") + u' ' + moneyText(f.total()));
    return f.total();
}

}  // namespace zk

/*
 * Prepares the period report dialog. closesOf and readCloses read the last closes of the
 * operators' journal, readOperators and readComputers fill the two filters, and an instance turns
 * preset intervals into periods and a ReportChoice into a ReportRequest. Three shift intervals
 * come from consecutive closes, one from the last month and one from the start of today. problem
 * tells whether a choice can be reported, and job wraps the request with the gateway's report
 * connection settings.
 */
#include "reports/MainReportModel.h"

#include "gateway/Gateway.h"
#include "lang/ZKlangutils.h"

namespace zk {

// Closes are kept only when isManager is true, cut to the first kShiftsRead (4); otherwise closes_
// stays empty and no shift interval yields a period.
MainReportModel::MainReportModel(bool isManager, QVector<ShiftClose> closes) {
    if (isManager) {
        closes_ = std::move(closes);
        closes_.resize(qMin<qsizetype>(closes_.size(), kShiftsRead));
    }
}

QVector<ShiftClose> MainReportModel::closesOf(const ResultSet& journal) {
    QVector<ShiftClose> closes;
    // At most kShiftsRead rows are read, in the order the query returns them, which the rest of
    // the model treats as newest first.
    for (int row = 0; row < qMin(journal.rowCount(), kShiftsRead); ++row) {
        closes.append({journal.text(row, QStringLiteral("operator")),
                       journal.dateTime(row, QStringLiteral("moment")).toQDateTime()});
    }
    return closes;
}

QVector<ShiftClose> MainReportModel::readCloses(Gateway& gateway) {
    return closesOf(gateway.OpenQuery(ProcCall(QStringLiteral("JournalOpSelect"))));
}

QStringList MainReportModel::readOperators(Gateway& gateway, const QDateTime& begin,
                                           const QDateTime& end) {
    const ResultSet rows =
        gateway.OpenQuery(ProcCall(QStringLiteral("spzk_Operators"))
                              .dateTime(QStringLiteral("begin"), TDateTime::fromQDateTime(begin))
                              .dateTime(QStringLiteral("end"), TDateTime::fromQDateTime(end)));
    QStringList names;
    for (int row = 0; row < rows.rowCount(); ++row) {
        names << rows.text(row, QStringLiteral("operator"));
    }
    return names;
}

QStringList MainReportModel::readComputers(Gateway& gateway) {
    const ResultSet rows = gateway.OpenQuery(ProcCall(QStringLiteral("spzk_Computers")));
    QStringList numbers;
    for (int row = 0; row < rows.rowCount(); ++row) {
        numbers << rows.text(row, QStringLiteral("number"));
    }
    return numbers;
}

std::unique_ptr<ReportJob> MainReportModel::job(Gateway& gateway, const ReportChoice& choice,
                                                int statementTimeoutMs,
                                                const QLocale& locale) const {
    // The job gets the gateway's report connection parameters, the request with dates formatted
    // for locale, files in the cache folder and the statement timeout.
    return std::make_unique<ReportJob>(gateway.ReportConnectionParameters(),
                                       request(choice, ReportDateTimeFormat(locale)),
                                       ReportFiles::inCacheFolder(), statementTimeoutMs, locale);
}

bool MainReportModel::shiftKnown(int index) const {
    // Shift index runs from close index+1 to close index, so it needs the close after it: four
    // closes give three known shifts, three closes give two.
    return index + 1 < closes_.size();
}

QStringList MainReportModel::intervalLabels() const {
    QStringList labels;
    for (int k = 0; k < 3; ++k) {
        // A shift's label names the operator of the close that ended it, closes_[k].
        const QString who = shiftKnown(k) ? closes_[k].operatorName : QStringLiteral("no report");
        labels << who + QStringLiteral("> ") + Translate(QStringLiteral("cbInterval%1").arg(k + 1));
    }
    // These two labels match intervals 3 and 4 of intervalPeriod, five labels in all as
    // kIntervalCount says.
    labels << Translate("cbInterval4") << Translate("cbInterval5");
    return labels;
}

std::optional<std::pair<QDateTime, QDateTime>> MainReportModel::intervalPeriod(
    int interval, const QDateTime& now) const {
    if (interval < 3) {
        if (interval < 0 || !shiftKnown(interval)) {
            return std::nullopt;
        }
        // With closes at 22:00, 14:00 and 06:00, newest first, interval 0 runs from 14:00 to 22:00
        // and interval 1 from 06:00 to 14:00.
        return std::pair{closes_[interval + 1].moment, closes_[interval].moment};
    }
    if (interval == 3) {
        return std::pair{now.addMonths(-1), now};
    }
    if (interval == 4) {
        // The day is taken to start at 08:00: at 10:00 the period is 08:00 to 10:00, at 07:30 it
        // is midnight to 07:30.
        const QTime dayStart = now.time() < QTime(8, 0) ? QTime(0, 0) : QTime(8, 0);
        return std::pair{QDateTime(now.date(), dayStart), now};
    }
    return std::nullopt;
}

QString MainReportModel::problem(const ReportChoice& choice) const {
    // An end equal to the begin is accepted; only a reversed period is refused.
    if (choice.end < choice.begin) {
        return Translate("MainReportEndBeforeStart");
    }
    return {};
}

ReportRequest MainReportModel::request(const ReportChoice& choice,
                                       const ReportDateTimeFormat& format) const {
    ReportRequest request;
    request.begin = TDateTime::fromQDateTime(choice.begin);
    request.end = TDateTime::fromQDateTime(choice.end);
    // Index 0 is the "every" entry of a filter, so only a later index sets a filter; the
    // computer's text becomes its number through toInt, which gives 0 for a text that is no
    // number.
    if (choice.operatorIndex > 0) {
        request.operatorName = choice.operatorText;
    }
    if (choice.computerIndex > 0) {
        request.computer = choice.computerText.toInt();
    }
    request.details = choice.details;
    request.heading = {format.dateText(choice.begin.date()),
                       format.timeText(choice.begin.time()),
                       format.dateText(choice.end.date()),
                       format.timeText(choice.end.time()),
                       choice.computerIndex > 0 ? choice.computerText : Translate("AllComputers"),
                       choice.operatorIndex > 0 ? choice.operatorText : Translate("AllOperators")};
    // The style sheet is the translation of a key chosen by whether details are asked for.
    request.styleSheet = Translate(choice.details ? "repXSLDetails" : "repXSL").toUtf8();
    return request;
}

}  // namespace zk

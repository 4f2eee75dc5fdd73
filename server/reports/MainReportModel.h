#pragma once

#include "gateway/ResultSet.h"
#include "reports/ReportJob.h"
#include "reports/ReportRequest.h"
#include "reports/ReportValueText.h"

#include <QDateTime>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>

namespace zk {

class Gateway;

// One shift close of the operators' journal.
struct ShiftClose {
    QString operatorName;
    QDateTime moment;
};

// What the period dialog shows and chooses, as the person set it.
struct ReportChoice {
    QDateTime begin;
    QDateTime end;
    int operatorIndex = 0;  // 0: every operator
    QString operatorText;
    int computerIndex = 0;  // 0: every computer
    QString computerText;
    bool details = true;
};

// The decisions of the period report dialog: the preset intervals (the last three shifts from
// the journal of closes, the last month, today), and the report that the choice asks for.
class MainReportModel {
public:
    static constexpr int kIntervalCount = 5;
    static constexpr int kShiftsRead = 4;

    // The closes newest first; a manager's desk closes no shifts, so it has none to offer.
    MainReportModel(bool isManager, QVector<ShiftClose> closes);
    // The closes of JournalOpSelect's rows, newest first.
    static QVector<ShiftClose> closesOf(const ResultSet& journal);
    // The same read from the database.
    static QVector<ShiftClose> readCloses(Gateway& gateway);
    // The operators who worked in the period, and the club's computers, for the two filters.
    static QStringList readOperators(Gateway& gateway, const QDateTime& begin,
                                     const QDateTime& end);
    static QStringList readComputers(Gateway& gateway);

    QStringList intervalLabels() const;
    // The period an interval sets at `now`; nothing when it has no period to offer, and the
    // pickers then keep theirs.
    std::optional<std::pair<QDateTime, QDateTime>> intervalPeriod(int interval,
                                                                  const QDateTime& now) const;

    // Why the choice cannot be reported; empty when it can.
    QString problem(const ReportChoice& choice) const;
    ReportRequest request(const ReportChoice& choice, const ReportDateTimeFormat& format) const;
    // The job that makes the report of the choice on a connection of its own.
    std::unique_ptr<ReportJob> job(Gateway& gateway, const ReportChoice& choice,
                                   int statementTimeoutMs, const QLocale& locale) const;

private:
    bool shiftKnown(int index) const;

    QVector<ShiftClose> closes_;
};

}  // namespace zk

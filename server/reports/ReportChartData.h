#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <map>
#include <vector>

namespace zk {

// One row of the occupancy grid: a day (or week, or month) by the hours of the day, in seconds.
struct OccupancyRow {
    QString label;
    std::array<double, 24> busy{};
    std::array<double, 24> capacity{};
};

// The cash of one step of the money picture, by kind.
struct MoneyStep {
    QString label;
    double time = 0;
    double goods = 0;
    double accounts = 0;
};

struct ComputerUse {
    double minutes = 0;
    double cash = 0;
};

// The cash an operator took and the money outside the tariff the journal holds against them.
struct OperatorMoney {
    double cash = 0;
    double earlyStop = 0;
    double owed = 0;
    double correction = 0;
};

// Gathers what the report's pictures show from the rows of the sections whose tables show the
// same numbers (the totals by computer and operator, the journal's sums), so a picture can never
// tell another story than its table; the grid, the money by step and the list of computers come
// from a section of their own that only the pictures read. What it keeps is bounded by the
// period's steps and the club's computers and operators, never by the rows.
class ReportChartData {
public:
    // The section only the pictures read, which the page draws no table of.
    static bool picturesOnly(const QByteArray& tag);

    void beginSection(const QByteArray& tag, const QList<QByteArray>& fields);
    // The texts of one row in the order of the section's fields, as the document wrote them.
    void row(const std::vector<const char*>& values);

    const std::vector<OccupancyRow>& occupancy() const { return occupancy_; }
    const std::vector<MoneyStep>& money() const { return money_; }
    const std::map<int, ComputerUse>& computers() const { return computers_; }
    const std::map<QString, OperatorMoney>& operators() const { return operators_; }

private:
    enum class Source { None, General, Ledger, Pictures };
    const char* field(const std::vector<const char*>& values, const char* name) const;
    double number(const std::vector<const char*>& values, const char* name) const;
    void generalRow(const std::vector<const char*>& values);
    void ledgerRow(const std::vector<const char*>& values);
    void picturesRow(const std::vector<const char*>& values);

    Source source_ = Source::None;
    QList<QByteArray> fields_;
    std::vector<OccupancyRow> occupancy_;
    std::vector<MoneyStep> money_;
    std::map<int, ComputerUse> computers_;
    std::map<QString, OperatorMoney> operators_;
};

}  // namespace zk

/*
 * Collects chart data row by row from a report document's sections: beginSection sets the field
 * names and the kind of section, and row passes each row's texts to the handler of that kind,
 * which reads fields by name. General rows set each computer's minutes and cash and each
 * operator's cash, ledger sum rows add to an operator's early stop, owed and correction money, and
 * the pictures section builds the occupancy grid, the money steps and the list of computers; other
 * sections are ignored.
 */
#include "reports/ReportChartData.h"

#include <cstring>

namespace zk {
namespace {

constexpr char kPicturesSection[] = "CHARTREPORT";

}  // namespace

bool ReportChartData::picturesOnly(const QByteArray& tag) {
    return tag == kPicturesSection;
}

void ReportChartData::beginSection(const QByteArray& tag, const QList<QByteArray>& fields) {
    fields_ = fields;
    // Any other tag leaves Source::None, so its rows are skipped until the next beginSection.
    source_ = tag == "GENERALREPORT"  ? Source::General
              : tag == "LEDGERREPORT" ? Source::Ledger
              : picturesOnly(tag)     ? Source::Pictures
                                      : Source::None;
}

void ReportChartData::row(const std::vector<const char*>& values) {
    switch (source_) {
        case Source::General:
            generalRow(values);
            break;
        case Source::Ledger:
            ledgerRow(values);
            break;
        case Source::Pictures:
            picturesRow(values);
            break;
        case Source::None:
            break;
    }
}

const char* ReportChartData::field(const std::vector<const char*>& values, const char* name) const {
    const qsizetype at = fields_.indexOf(name);
    // A field absent from the section, beyond the row's values or null reads as "".
    return at >= 0 && size_t(at) < values.size() && values[size_t(at)] ? values[size_t(at)] : "";
}

double ReportChartData::number(const std::vector<const char*>& values, const char* name) const {
    bool ok = false;
    const double value = QByteArray(field(values, name)).toDouble(&ok);
    return ok ? value : 0;
}

void ReportChartData::generalRow(const std::vector<const char*>& values) {
    const QByteArray section = field(values, "section");
    const QString name = QString::fromUtf8(field(values, "name"));
    if (section == "computer") {
        // Assigned, not added: a second general row for the same computer replaces the first one's
        // numbers.
        ComputerUse& use = computers_[name.toInt()];
        use.minutes = number(values, "minutes");
        use.cash = number(values, "summa");
    } else if (section == "operator") {
        operators_[name].cash = number(values, "summa");
    }
}

void ReportChartData::ledgerRow(const std::vector<const char*>& values) {
    if (std::strcmp(field(values, "section"), "sum") != 0) {
        return;
    }
    const QByteArray kind = field(values, "kind");
    // Any other kind leaves amount null and the row is skipped.
    double OperatorMoney::*const amount = kind == "early_stop"   ? &OperatorMoney::earlyStop
                                          : kind == "owed"       ? &OperatorMoney::owed
                                          : kind == "correction" ? &OperatorMoney::correction
                                                                 : nullptr;
    if (amount) {
        operators_[QString::fromUtf8(field(values, "operator"))].*amount +=
            number(values, "amount");
    }
}

void ReportChartData::picturesRow(const std::vector<const char*>& values) {
    const QByteArray chart = field(values, "chart");
    const QString bucket = QString::fromUtf8(field(values, "bucket"));
    const QByteArray hourText = field(values, "hour");
    if (chart == "occupancy") {
        const int hour = hourText.toInt();
        // A row is opened when the bucket differs from the last one, so a bucket that comes back
        // after another opens a second row of the same label.
        if (occupancy_.empty() || occupancy_.back().label != bucket) {
            occupancy_.push_back({bucket});
        }
        // An hour outside 0 to 23 adds nothing, though its bucket still gets a row.
        if (hour >= 0 && hour < 24) {
            occupancy_.back().busy[size_t(hour)] += number(values, "amount");
            occupancy_.back().capacity[size_t(hour)] += number(values, "capacity");
        }
    } else if (chart == "money") {
        // A step of an hour is named by its hour, any other by its first day.
        const QString label = hourText.isEmpty() ? bucket
                                                 : QStringLiteral("%1:00").arg(
                                                       hourText.toInt(), 2, 10, QLatin1Char('0'));
        // Hour "7" gives the label "07:00"; consecutive rows with the same label add into one
        // step.
        if (money_.empty() || money_.back().label != label) {
            money_.push_back({label});
        }
        const QByteArray kind = field(values, "kind");
        // Any kind other than "time" or "goods" is counted as accounts.
        double MoneyStep::*const sum = kind == "time"    ? &MoneyStep::time
                                       : kind == "goods" ? &MoneyStep::goods
                                                         : &MoneyStep::accounts;
        money_.back().*sum += number(values, "amount");
    } else if (chart == "computer") {
        // try_emplace lists a computer with zero use without overwriting numbers a general row
        // already set, so idle computers still get a row in the picture.
        computers_.try_emplace(QByteArray(field(values, "computer")).toInt());
    }
}

}  // namespace zk

/*
 * Edits tariffs and their variants through stored procedures, keeping a local list of tariffs and
 * the index of the chosen one whose variants are loaded. Every change builds a ProcCall, runs it
 * and rereads the affected list. Variant changes first build the proposed variant list and check
 * its week coverage through TariffWeek, asking the caller through Confirm before storing a change
 * that leaves gaps. The static helpers turn typed fields into stored values and stored values into
 * the list, chart and example texts.
 */
#include "settings/TariffEditorModel.h"

#include "base/zkcommon.h"
#include "club/SessionFigures.h"
#include "gateway/Gateway.h"
#include "lang/ZKlangutils.h"
#include "options/TOptions.h"
#include "tariffs/TariffEngine.h"
#include "tariffs/TariffTable.h"

#include <cmath>
#include <stdexcept>

namespace zk {
namespace {

// Throws with the translated text of the key, so the page can show it to the manager as it stands.
[[noreturn]] void refuse(const char* key) {
    throw std::invalid_argument(Translate(QLatin1String(key)).toStdString());
}

QString lengthText(double length) {
    // Whole minutes of the length, split into hours and zero-padded minutes: 5430 seconds give 90
    // minutes, shown as "1:30"; hours are not wrapped at a day.
    const int minutes = SecondsOf(length) / 60;
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Indexed by day minus one, Monday first, matching the 1-to-7 day digits.
const char* const kDayKeys[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                "Friday", "Saturday", "Sunday"};

}  // namespace

void TariffEditorModel::rereadTariffs() {
    tariffs_.clear();
    // The choice is dropped because row indexes may shift after rereading.
    chosen_ = -1;
    const ResultSet rows = gateway_.OpenQuery(ProcCall(QStringLiteral("TarifsSelect")));
    for (int r = 0; r < rows.rowCount(); ++r) {
        tariffs_.append(tariffOfRow(rows, r));
    }
}

void TariffEditorModel::rereadVariants(int tariffRow) {
    // An out-of-range row clears the choice instead of reading, so variants() then returns the
    // empty list.
    chosen_ = tariffRow >= 0 && tariffRow < tariffs_.size() ? tariffRow : -1;
    if (chosen_ < 0) {
        return;
    }
    TTarif& t = tariffs_[chosen_];
    t.variants.clear();
    const ResultSet rows = gateway_.OpenQuery(
        ProcCall(QStringLiteral("TarifsVariantsSelect")).integer(QStringLiteral("idTarifs"), t.id));
    for (int r = 0; r < rows.rowCount(); ++r) {
        t.variants.append(variantOfRow(rows, r, t.id));
    }
}

const QVector<TTarifVariants>& TariffEditorModel::variants() const {
    // A static empty list keeps the returned reference valid when nothing is chosen.
    static const QVector<TTarifVariants> none;
    return chosen_ < 0 ? none : tariffs_[chosen_].variants;
}

bool TariffEditorModel::tariffAddOffered(const TariffFields& f, const QVector<TTarif>& listed) {
    // All three typed fields must be nonempty; the name is then compared by exact match with every
    // listed name.
    if (f.name.isEmpty() || f.roundMoney.isEmpty() || f.roundTime.isEmpty()) {
        return false;
    }
    for (const TTarif& t : listed) {
        if (t.name == f.name) {
            return false;
        }
    }
    return true;
}

bool TariffEditorModel::variantAddOffered(const VariantFields& f,
                                          const QVector<TTarifVariants>& listed) {
    if (f.name.isEmpty() || f.cost.isEmpty()) {
        return false;
    }
    for (const TTarifVariants& v : listed) {
        if (v.name == f.name) {
            return false;
        }
    }
    return true;
}

bool TariffEditorModel::variantAddOffered(const VariantFields& f) const {
    return chosen_ >= 0 && variantAddOffered(f, variants());
}

TariffEditorModel::ConditionControls TariffEditorModel::conditionControls(bool packet, bool ticked,
                                                                          bool packetClicked) {
    // Example: a ticked condition whose packet box was just clicked off gives stays false; with
    // the packet box on and not clicked, the tick stays but box and details are disabled.
    const bool stays = ticked && !(packetClicked && !packet);
    return {!packet, stays, stays && !packet};
}

int TariffEditorModel::roundTimeOf(const QString& typed) {
    return integerOr(typed, 1);
}

double TariffEditorModel::roundMoneyOf(const QString& typed) {
    const std::optional<double> value = MoneyOf(typed);
    // Rounding money must be strictly above 0, while a cost may be 0; both refuse text that is no
    // amount.
    if (!value || *value <= 0) {
        refuse("Warning_Int_more_zero");
    }
    return *value;
}

double TariffEditorModel::costOf(const QString& typed) {
    const std::optional<double> value = MoneyOf(typed);
    if (!value || *value < 0) {
        refuse("ErrVariantCost");
    }
    return *value;
}

void TariffEditorModel::storeTariff(ProcCall call, const TariffFields& f) {
    // Parsed before the call runs, so bad input throws before anything reaches the database.
    const double money = roundMoneyOf(f.roundMoney);
    gateway_.ExecProc(call.text(QStringLiteral("name"), f.name)
                          .integer(QStringLiteral("internet"), f.internet ? 1 : 0)
                          .integer(QStringLiteral("calctraffic"), f.calcTraffic ? 1 : 0)
                          .integer(QStringLiteral("roundtime"), roundTimeOf(f.roundTime))
                          .money(QStringLiteral("roundmoney"), money));
    // Rereading also clears the chosen tariff.
    rereadTariffs();
}

void TariffEditorModel::addTariff(const TariffFields& f) {
    storeTariff(ProcCall(QStringLiteral("TarifsAdd")), f);
}

ProcCall TariffEditorModel::shownTariff(const QString& procedure, int row) const {
    ProcCall call(procedure);
    // Callers check the row first; the id and the version as read go with every change of the
    // tariff.
    call.integer(QStringLiteral("idTarif"), tariffs_[row].id)
        .bigInteger(QStringLiteral("version"), tariffs_[row].version);
    return call;
}

ProcCall TariffEditorModel::shownVariant(const QString& procedure, int variantRow) const {
    ProcCall call(procedure);
    // Indexes variants(), so the row is one of the chosen tariff's variants, range checked by
    // callers.
    call.integer(QStringLiteral("idVariants"), variants()[variantRow].id)
        .bigInteger(QStringLiteral("version"), variants()[variantRow].version);
    return call;
}

void TariffEditorModel::updateTariff(int row, const TariffFields& f) {
    if (row >= 0 && row < tariffs_.size()) {
        // An update goes through storeTariff, so it also rereads the tariffs and clears the
        // choice.
        storeTariff(shownTariff(QStringLiteral("TarifsUpdate"), row), f);
    }
}

void TariffEditorModel::deleteTariff(int row) {
    if (row < 0 || row >= tariffs_.size()) {
        return;
    }
    gateway_.ExecProc(shownTariff(QStringLiteral("TarifsDelete"), row));
    rereadTariffs();
}

void TariffEditorModel::moveUp(int row) {
    if (row < 0 || row >= tariffs_.size()) {
        return;
    }
    gateway_.ExecProc(shownTariff(QStringLiteral("TarifsMoveUp"), row));
    rereadTariffs();
}

QString TariffEditorModel::conditionOf(const VariantFields& f) {
    // Only a ticked condition is encoded, as ">=/" followed by the minutes: 60 minutes give
    // ">=/60"; otherwise the text is empty.
    return f.condition ? QStringLiteral(">=/") + QString::number(f.conditionMinutes) : QString();
}

// Built like a stored row so the coverage check sees the same condition and end days; parsing the
// cost here throws on bad input before any question is asked.
TTarifVariants TariffEditorModel::variantOf(const VariantFields& f) {
    TTarifVariants v;
    v.name = f.name;
    v.start = f.start;
    v.stop = f.stop;
    v.cost = costOf(f.cost);
    v.ispacket = f.packet;
    v.daysOfWeek = f.days;
    v.setCondition(conditionOf(f));
    v.deriveEndDays();
    return v;
}

void TariffEditorModel::storeVariant(ProcCall call, const VariantFields& f) {
    const double cost = costOf(f.cost);
    gateway_.ExecProc(call.text(QStringLiteral("name"), f.name)
                          .dateTime(QStringLiteral("start"), TDateTime{f.start})
                          .dateTime(QStringLiteral("stop"), TDateTime{f.stop})
                          .money(QStringLiteral("cost"), cost)
                          .text(QStringLiteral("daysofweek"), f.days)
                          .integer(QStringLiteral("ispacket"), f.packet ? 1 : 0)
                          .text(QStringLiteral("condition"), conditionOf(f)));
}

bool TariffEditorModel::coverageAccepted(QVector<TTarifVariants> variants,
                                         const Confirm& confirm) const {
    // Works on a copy of the chosen tariff with its variant list swapped, so nothing changes when
    // the operator says no; a tariff must be chosen.
    TTarif proposed = tariffs_[chosen_];
    proposed.variants = std::move(variants);
    const QVector<WeekSpan> holes = TariffWeek::holesOf(proposed);
    // The question is asked only when holes exist; a fully covered week is accepted without
    // asking.
    return holes.isEmpty() || confirm(uncoveredQuestion(holes));
}

bool TariffEditorModel::addVariant(const VariantFields& f, const Confirm& confirm) {
    if (chosen_ < 0) {
        return false;
    }
    // The current variants plus the new one are tested for coverage before anything is stored.
    QVector<TTarifVariants> added = variants();
    added << variantOf(f);
    if (!coverageAccepted(std::move(added), confirm)) {
        return false;
    }
    storeVariant(ProcCall(QStringLiteral("TarifsVariantsAdd"))
                     .integer(QStringLiteral("idTarifs"), tariffs_[chosen_].id),
                 f);
    // Rereading with the same index keeps the tariff chosen and picks up the new versions.
    rereadVariants(chosen_);
    return true;
}

bool TariffEditorModel::updateVariant(int variantRow, const VariantFields& f,
                                      const Confirm& confirm) {
    // variants() is empty when no tariff is chosen, so this check also refuses calls without a
    // chosen tariff.
    if (variantRow < 0 || variantRow >= variants().size()) {
        return false;
    }
    QVector<TTarifVariants> changed = variants();
    changed[variantRow] = variantOf(f);
    if (!coverageAccepted(std::move(changed), confirm)) {
        return false;
    }
    storeVariant(shownVariant(QStringLiteral("TarifsVariantsUpdate"), variantRow), f);
    rereadVariants(chosen_);
    return true;
}

bool TariffEditorModel::deleteVariant(int variantRow, const Confirm& confirm) {
    if (variantRow < 0 || variantRow >= variants().size()) {
        return false;
    }
    QVector<TTarifVariants> rest = variants();
    // Coverage is checked on the list without the row, since removing a variant is what can open
    // holes.
    rest.removeAt(variantRow);
    if (!coverageAccepted(std::move(rest), confirm)) {
        return false;
    }
    gateway_.ExecProc(shownVariant(QStringLiteral("TarifsVariantsDelete"), variantRow));
    rereadVariants(chosen_);
    return true;
}

TariffWeek TariffEditorModel::week() const {
    return TariffWeek(chosen_ < 0 ? TTarif() : tariffs_[chosen_]);
}

QString TariffEditorModel::clockText(double timeOfDay) {
    return TDateTime{timeOfDay}.toQDateTime().toString(QStringLiteral("HH:mm"));
}

TariffEditorModel::Buttons TariffEditorModel::tariffButtons(bool chosen, bool typed,
                                                            bool addOffered) {
    // Order is add, update, remove, moveUp: a chosen tariff with nothing typed gives remove and
    // moveUp only.
    return {typed && addOffered, typed && chosen, chosen, chosen};
}

TariffEditorModel::Buttons TariffEditorModel::variantButtons(bool chosen, bool typed,
                                                             bool addOffered) {
    // Variants are never moved, so moveUp stays false.
    return {typed && addOffered, typed && chosen, chosen, false};
}

QString TariffEditorModel::daysOf(const WeekTicks& ticks) {
    QString days;
    for (int d = 0; d < int(ticks.size()); ++d) {
        if (ticks[d]) {
            // Tick d becomes digit d+1: ticks for Monday and Wednesday give "13".
            days += QChar(char16_t(u'1' + d));
        }
    }
    return days;
}

TariffEditorModel::WeekTicks TariffEditorModel::ticksOf(const QString& days) {
    WeekTicks ticks{};
    for (int d = 0; d < int(ticks.size()); ++d) {
        // Digit order and repeats do not matter; only the presence of each digit counts.
        ticks[d] = days.contains(QChar(char16_t(u'1' + d)));
    }
    return ticks;
}

QString TariffEditorModel::daysText(const QString& days) {
    // Only the exact string "1234567" counts as all days; the same days in another order are
    // listed one by one.
    if (days == QLatin1String("1234567")) {
        return Translate(QStringLiteral("All"));
    }
    QString text;
    for (const QChar d : days) {
        // Each short day name gets a trailing space, the last one included.
        text += ShortDayName(d.digitValue()) + u' ';
    }
    return text;
}

QString TariffEditorModel::conditionText(const TTarifVariants& v) {
    return v.hasCondition ? v.conditionOperator + u' ' + QString::number(v.conditionMinutes)
                          : QString();
}

QString TariffEditorModel::kindText(const TTarifVariants& v) {
    return Translate(v.ispacket ? QStringLiteral("P") : QStringLiteral("H"));
}

QString TariffEditorModel::dayName(int day) {
    // A day outside 1 to 7 gives an empty name instead of indexing past the table.
    return day >= 1 && day <= 7 ? Translate(QLatin1String(kDayKeys[day - 1])) : QString();
}

QString TariffEditorModel::stretchText(const TTarif& tariff, const WeekStretch& stretch) {
    // A negative variant index marks a stretch that no variant covers.
    if (stretch.variant < 0) {
        return Translate(QStringLiteral("TariffWeekUncovered"));
    }
    const TTarifVariants& v = tariff.variants[stretch.variant];
    return v.hasCondition ? moneyText(v.cost) + u' ' + conditionText(v) : moneyText(v.cost);
}

QString TariffEditorModel::bandText(const TTarifVariants& v) {
    if (v.ispacket) {
        return Translate(QStringLiteral("P")) + u' ' + v.name + QStringLiteral(": ") +
               moneyText(v.cost);
    }
    return v.name + u' ' + conditionText(v) + u' ' + Translate(QStringLiteral("butMinutes")) +
           QStringLiteral(": ") + moneyText(v.cost);
}

QString TariffEditorModel::stretchTip(int day, const WeekStretch& stretch, const QString& shown,
                                      const QString& variantName) {
    // The minute of the day is divided into the fraction of a day that clockText expects.
    const auto clock = [](int minute) {
        return clockText(double(minute) / TariffWeek::kMinutesPerDay);
    };
    const QString span = dayName(day) + u' ' + clock(stretch.from) + QStringLiteral(" - ") +
                         clock(stretch.to) + QStringLiteral(": ");
    return span +
           (variantName.isEmpty() ? shown : QString(variantName + QStringLiteral(", ") + shown));
}

QString TariffEditorModel::uncoveredQuestion(const QVector<WeekSpan>& holes) {
    // At most six holes are named; a seventh adds "..." and ends the list.
    constexpr int kNamed = 6;
    const auto momentText = [](int minuteOfWeek) -> QString {
        // The modulo folds a span ending exactly at the week's end back to minute 0, the first day
        // at 00:00.
        const int m = minuteOfWeek % TariffWeek::kMinutesPerWeek;
        const int day = m / TariffWeek::kMinutesPerDay;
        const int minuteOfDay = m % TariffWeek::kMinutesPerDay;
        return ShortDayName(day + 1) + u' ' +
               clockText(double(minuteOfDay) / TariffWeek::kMinutesPerDay);
    };
    QStringList spans;
    for (const WeekSpan& h : holes) {
        if (spans.size() == kNamed) {
            spans << QStringLiteral("...");
            break;
        }
        // A hole as long as the whole week is named as such rather than by its from and to.
        spans << (h.to - h.from == TariffWeek::kMinutesPerWeek
                      ? Translate(QStringLiteral("TariffWeekWholeWeek"))
                      : momentText(h.from) + QStringLiteral(" - ") + momentText(h.to));
    }
    return Translate(QStringLiteral("TariffWeekQuestion")).arg(spans.join(QStringLiteral(", ")));
}

QStringList TariffEditorModel::example(const TTarif& tariff, const TOptions& options,
                                       TDateTime from, double money) {
    const QString day = dayName(from.dayOfWeek());
    // Only the fraction of the day is the clock time; the whole part is the date.
    const QString at = clockText(from.value - std::floor(from.value));
    QStringList lines;
    // One line for an ordinary and one for a VIP computer, in that order.
    for (const bool vip : {false, true}) {
        const double length = TimeForMoney(tariff, options, vip, money, from);
        // The length is added in the same unit as the start value, so the end's clock time also
        // comes from its fraction of a day.
        const double end = from.value + length;
        lines << Translate(vip ? QStringLiteral("TariffExampleVip")
                               : QStringLiteral("TariffExample"))
                     .arg(at, day, moneyText(money), lengthText(length),
                          clockText(end - std::floor(end)));
    }
    for (const TTarifVariants& v : tariff.variants) {
        // Only packets on sale at the start moment are listed, each with its stored cost and the
        // price the engine computes for it.
        if (PacketOnSale(v, from)) {
            lines << Translate(QStringLiteral("TariffExamplePacket"))
                         .arg(v.name, clockText(v.start), clockText(v.stop), moneyText(v.cost),
                              moneyText(PacketPrice(tariff, options, v.id, true)));
        }
    }
    return lines;
}

}  // namespace zk

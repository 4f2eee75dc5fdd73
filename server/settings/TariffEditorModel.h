#pragma once

#include "gateway/ProcCall.h"
#include "settings/TariffWeek.h"
#include "tariffs/TTarif.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>

namespace zk {

class Gateway;
struct TOptions;

// The tariffs and their variants as the tariff page edits them: every change is one database
// call, after which the list it touched is read again. A change of a tariff or variant carries
// the version it was read at, and the database refuses it (DbError::changedSinceRead) when the
// row changed or went since. Every desk follows the change within moments.
class TariffEditorModel {
public:
    struct TariffFields {
        QString name;
        bool internet = false;
        bool calcTraffic = false;
        QString roundTime;   // as typed
        QString roundMoney;  // as typed
    };
    struct VariantFields {
        QString name;
        double start = 0;  // time of day
        double stop = 0;
        QString cost;  // as typed
        QString days;  // digits 1 Monday to 7 Sunday
        bool packet = false;
        bool condition = false;
        int conditionMinutes = 60;
    };

    // Puts a yes/no question to the operator; true for yes.
    using Confirm = std::function<bool(const QString& question)>;

    explicit TariffEditorModel(Gateway& gateway) : gateway_(gateway) {}

    // Reads the tariffs again; no tariff is chosen afterwards.
    void rereadTariffs();
    // Chooses the tariff in that row (-1: none) and reads its variants.
    void rereadVariants(int tariffRow);
    const QVector<TTarif>& tariffs() const { return tariffs_; }
    int chosen() const { return chosen_; }
    // The variants of the chosen tariff; none when no tariff is chosen.
    const QVector<TTarifVariants>& variants() const;

    // Add is offered for a name no listed row has (case counts) once every field is filled.
    static bool tariffAddOffered(const TariffFields& f, const QVector<TTarif>& listed);
    static bool variantAddOffered(const VariantFields& f, const QVector<TTarifVariants>& listed);
    // The same for the chosen tariff; never without one.
    bool variantAddOffered(const VariantFields& f) const;

    // The condition controls of a variant: whether its box takes a tick, whether it stays
    // ticked, and whether operator and minutes take input. A packet is sold whole, so a length
    // condition means nothing to it; a click on the packet box clears the condition of a
    // variant that is no packet.
    struct ConditionControls {
        bool boxEnabled;
        bool ticked;
        bool detailsEnabled;
    };
    static ConditionControls conditionControls(bool packet, bool ticked, bool packetClicked);

    // The buttons of a list: nothing chosen and nothing typed offers nothing; a chosen row can be
    // removed (and a tariff moved up); once the fields are typed in, add is offered for what
    // addOffered says and update for the chosen row.
    struct Buttons {
        bool add = false;
        bool update = false;
        bool remove = false;
        bool moveUp = false;
        friend bool operator==(const Buttons&, const Buttons&) = default;
    };
    static Buttons tariffButtons(bool chosen, bool typed, bool addOffered);
    static Buttons variantButtons(bool chosen, bool typed, bool addOffered);

    // The week days of a variant as stored ("1357": Monday, Wednesday, Friday, Sunday), from and
    // to one tick a day, Monday first.
    using WeekTicks = std::array<bool, 7>;
    static QString daysOf(const WeekTicks& ticks);
    static WeekTicks ticksOf(const QString& days);
    // The rounding step of time as stored: the typed whole number, 1 when it is none.
    static int roundTimeOf(const QString& typed);

    // Each throws std::invalid_argument with a text for the manager for a money step that is
    // not above 0 or a cost that is no number, and DbError when the database refuses; then
    // reads the list again.
    void addTariff(const TariffFields& f);
    void updateTariff(int row, const TariffFields& f);
    void deleteTariff(int row);
    void moveUp(int row);
    // On the chosen tariff. A packet's condition is never stored. A change after which a
    // one-hour session would start on no variant somewhere in the week (time that costs nothing)
    // asks `confirm` first and stores nothing on a no. Each says whether it stored the change.
    bool addVariant(const VariantFields& f, const Confirm& confirm);
    bool updateVariant(int variantRow, const VariantFields& f, const Confirm& confirm);
    bool deleteVariant(int variantRow, const Confirm& confirm);

    // The chosen tariff's week as the chart draws it; an empty week when none is chosen.
    TariffWeek week() const;

    // What the list shows of a variant.
    static QString clockText(double timeOfDay);  // "22:00"
    static QString daysText(const QString& days);
    static QString conditionText(const TTarifVariants& v);
    static QString kindText(const TTarifVariants& v);

    // What the week chart writes: the day (1 Monday to 7 Sunday), a stretch of the days (its
    // price per hour, with the condition of a variant that has one), and a band.
    static QString dayName(int day);
    static QString stretchText(const TTarif& tariff, const WeekStretch& stretch);
    static QString bandText(const TTarifVariants& v);
    // The tip over a stretch of a day: the day, from and to, the variant's name if given, and
    // what the stretch shows.
    static QString stretchTip(int day, const WeekStretch& stretch, const QString& shown,
                              const QString& variantName);
    // The question before a change that leaves these spans of the week uncovered.
    static QString uncoveredQuestion(const QVector<WeekSpan>& holes);

    // What the tariff sells from a moment, priced by the server's own engine: what `money`
    // buys on an ordinary and a VIP computer, and each packet on sale then.
    static QStringList example(const TTarif& tariff, const TOptions& options, TDateTime from,
                               double money);

private:
    static double roundMoneyOf(const QString& typed);
    static double costOf(const QString& typed);
    // The call that changes the tariff or variant in that row as it was read.
    ProcCall shownTariff(const QString& procedure, int row) const;
    ProcCall shownVariant(const QString& procedure, int variantRow) const;
    void storeTariff(ProcCall call, const TariffFields& f);
    void storeVariant(ProcCall call, const VariantFields& f);
    static QString conditionOf(const VariantFields& f);
    // The variant the fields describe, as the database would give it back.
    static TTarifVariants variantOf(const VariantFields& f);
    // Whether the chosen tariff may take these variants: yes when they cover the whole week,
    // otherwise what the operator answers.
    bool coverageAccepted(QVector<TTarifVariants> variants, const Confirm& confirm) const;

    Gateway& gateway_;
    QVector<TTarif> tariffs_;
    int chosen_ = -1;
};

}  // namespace zk

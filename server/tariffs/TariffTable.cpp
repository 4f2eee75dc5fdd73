/*
 * Fills a TariffTable from the database, always with the built-in repair tariff first, and looks
 * tariffs up by id. LoadTarifs runs one TarifsSelect, then one TarifsVariantsSelect per tariff,
 * and turns the rows into values through tariffOfRow and variantOfRow. Rows past the limits are
 * dropped and reported both to the console and to the caller.
 */
#include "tariffs/TariffTable.h"

#include "core/TConsole.h"
#include "gateway/Gateway.h"
#include "lang/ZKlangutils.h"

#include <QTime>

namespace zk {

TTarif repairTariff() {
    // Has no variants, so every moment of it prices as free, and its steps of 1 second and 1 money
    // unit leave lengths and sums almost unrounded.
    TTarif repair;
    repair.id = 0;
    repair.name = Translate(QStringLiteral("subRemont"));
    repair.roundtime = 1;
    repair.roundmoney = 1.0;
    return repair;
}

double parseTimeOfDay(const QString& text) {
    // Formats with seconds are tried first. A valid time becomes a fraction of a day: "06:00"
    // gives 21600000 / 86400000 = 0.25. Empty or unparsable text gives midnight without any error.
    for (const char* format : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
        const QTime t = QTime::fromString(text.trimmed(), QLatin1String(format));
        if (t.isValid()) {
            return t.msecsSinceStartOfDay() / 86400000.0;
        }
    }
    return 0.0;
}

TTarif tariffOfRow(const ResultSet& rows, int r) {
    TTarif t;
    t.id = int(rows.integer(r, QStringLiteral("id")));
    t.name = rows.text(r, QStringLiteral("name"));
    t.internet = int(rows.integer(r, QStringLiteral("internet")));
    t.calctraffic = int(rows.integer(r, QStringLiteral("calctraffic")));
    t.roundtime = quint16(rows.integer(r, QStringLiteral("roundtime")));
    t.roundmoney = rows.number(r, QStringLiteral("roundmoney"));
    t.version = rows.integer(r, QStringLiteral("version"));
    return t;
}

TTarifVariants variantOfRow(const ResultSet& rows, int r, int tariffId) {
    TTarifVariants v;
    v.id = int(rows.integer(r, QStringLiteral("id")));
    v.tariffId = tariffId;
    v.name = rows.text(r, QStringLiteral("name"));
    v.start = parseTimeOfDay(rows.text(r, QStringLiteral("start")));
    v.stop = parseTimeOfDay(rows.text(r, QStringLiteral("stop")));
    v.cost = rows.number(r, QStringLiteral("cost"));
    v.ispacket = rows.integer(r, QStringLiteral("ispacket")) == 1;
    v.daysOfWeek = rows.text(r, QStringLiteral("daysofweek"));
    v.setCondition(rows.text(r, QStringLiteral("condition")));
    v.deriveEndDays();
    v.version = rows.integer(r, QStringLiteral("version"));
    return v;
}

QStringList TariffTable::LoadTarifs(Gateway& gateway, TConsole& console) {
    QStringList refused;
    // The load rebuilds the table from scratch, so loaded tariffs always start at index 1.
    tariffs_.clear();
    tariffs_.append(repairTariff());
    const ResultSet rows = gateway.OpenQuery(ProcCall(QStringLiteral("TarifsSelect")));
    for (int r = 0; r < rows.rowCount(); ++r) {
        // The check runs before the row is read, so the table stops at kMaxTariffs entries
        // including the repair tariff. That means at most 49 loaded tariffs; with 60 rows, r is 49
        // when the loop stops and 11 are reported.
        if (tariffs_.size() == kMaxTariffs) {
            refused << QStringLiteral(
                           "TarifsLoad: the table holds %1 tariffs; %2 more were not loaded")
                           .arg(kMaxTariffs - 1)
                           .arg(rows.rowCount() - r);
            break;
        }
        TTarif t = tariffOfRow(rows, r);

        const ResultSet vs = gateway.OpenQuery(ProcCall(QStringLiteral("TarifsVariantsSelect"))
                                                   .integer(QStringLiteral("idTarifs"), t.id));
        for (int i = 0; i < vs.rowCount(); ++i) {
            // A tariff with too many variants is still kept, with only its first kMaxVariants
            // variants.
            if (t.variants.size() == TTarif::kMaxVariants) {
                refused
                    << QStringLiteral(
                           "TarifsLoad: tariff %1 has more than %2 variants; %3 were not loaded")
                           .arg(t.name)
                           .arg(TTarif::kMaxVariants)
                           .arg(vs.rowCount() - i);
                break;
            }
            t.variants.append(variantOfRow(vs, i, t.id));
        }
        tariffs_.append(t);
    }
    for (const QString& text : refused) {
        console.Add(kIconError, kPriorityDetail, text);
    }
    console.Add(kIconLoad, kPriorityInfo,
                Translate(QStringLiteral("dsLoadTarifsOk")) + QStringLiteral(" [") +
                    QString::number(tariffs_.size() - 1) + u']');
    return refused;
}

// Linear search in which duplicate ids resolve to the earliest entry; after LoadTarifs, id 0
// always finds the repair tariff.
int TariffTable::indexOfId(int id) const {
    for (int i = 0; i < tariffs_.size(); ++i) {
        if (tariffs_[i].id == id) {
            return i;
        }
    }
    return -1;
}

const TTarif* TariffTable::byId(int id) const {
    const int i = indexOfId(id);
    // The pointer is valid only until the table is reloaded, freed or replaced.
    return i < 0 ? nullptr : &tariffs_[i];
}

}  // namespace zk

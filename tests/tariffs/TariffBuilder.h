#pragma once

#include "tariffs/TTarif.h"
#include "tariffs/TariffTable.h"

namespace zk::test {

// A variant written as the tariff page shows it: times of day as "22:00", days as digits, the
// condition as stored (">=/60").
inline TTarifVariants variant(int id, const char* from, const char* to, double cost,
                              const char* days = "1234567", const char* condition = "",
                              bool packet = false) {
    TTarifVariants v;
    v.id = id;
    v.name = QStringLiteral("v%1").arg(id);
    v.start = parseTimeOfDay(QLatin1String(from));
    v.stop = parseTimeOfDay(QLatin1String(to));
    v.cost = cost;
    v.daysOfWeek = QLatin1String(days);
    v.ispacket = packet;
    v.setCondition(QLatin1String(condition));
    v.deriveEndDays();
    return v;
}

inline TTarif tariff(QVector<TTarifVariants> variants, quint16 roundtime = 60,
                     double roundmoney = 1) {
    TTarif t;
    t.id = 1;
    t.name = QStringLiteral("T");
    t.roundtime = roundtime;
    t.roundmoney = roundmoney;
    t.variants = std::move(variants);
    return t;
}

}  // namespace zk::test

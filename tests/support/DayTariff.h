#pragma once

#include "tariffs/TTarif.h"

namespace zk::test {

// Tariff 1 "Day": an hour costs 60 all week, time is rounded to the minute and money to 0.1;
// its packet 12 "Night" sells 22:00 to 6:00 for 50.
inline TTarif dayTariff() {
    TTarif t;
    t.id = 1;
    t.name = QStringLiteral("Day");
    t.roundtime = 60;
    t.roundmoney = 0.1;
    TTarifVariants hour;
    hour.id = 11;
    hour.cost = 60;
    hour.daysOfWeek = QStringLiteral("1234567");
    hour.deriveEndDays();
    TTarifVariants night;
    night.id = 12;
    night.name = QStringLiteral("Night");
    night.ispacket = true;
    night.cost = 50;
    night.start = 22 / 24.0;
    night.stop = 6 / 24.0;
    night.daysOfWeek = QStringLiteral("1234567");
    night.deriveEndDays();
    t.variants = {hour, night};
    return t;
}

}  // namespace zk::test

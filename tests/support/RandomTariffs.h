#pragma once

#include "tariffs/TariffEngine.h"

#include <QRandomGenerator>

#include <cmath>
#include <iterator>

namespace zk::test {

// What a customer buys: a tariff, a start and a sum of money.
struct RandomPurchase {
    TTarif tariff;
    TDateTime start;
    double money = 0;
};

// A random tariff of 1 to 10 variants with windows in quarter hours, across midnight too, on
// random days, with conditions, packets and prices that overlap; a start in the week of Monday
// 2026-12-14, to the millisecond; a sum up to 300. Every third purchase (by `round`) pays a span
// to the cent, most often across a window's edge, where the search for the last minute that
// fits is easiest to get wrong.
inline RandomPurchase randomPurchase(QRandomGenerator& random, int round) {
    static const char* const conditions[] = {"",      "",     "",      ">=/60",
                                             ">=/30", "=/45", "=/120", ">=/200"};
    RandomPurchase p;
    p.tariff.id = 1;
    p.tariff.name = QStringLiteral("T");
    p.tariff.roundtime = 60;
    p.tariff.roundmoney = 1;
    const int n = random.bounded(1, 11);
    for (int i = 0; i < n; ++i) {
        TTarifVariants v;
        v.id = i + 1;
        v.start = random.bounded(0, 24 * 4) * 15 / 1440.0;
        v.stop = random.bounded(0, 24 * 4) * 15 / 1440.0;
        v.cost = random.bounded(1, 13) * 10;
        for (int d = 1; d <= 7; ++d) {
            if (random.bounded(3) != 0) {
                v.daysOfWeek += QChar(u'0' + d);
            }
        }
        v.ispacket = random.bounded(10) == 0;
        v.setCondition(QLatin1String(conditions[random.bounded(int(std::size(conditions)))]));
        v.deriveEndDays();
        p.tariff.variants.append(v);
    }
    p.start = TDateTime::encode(2026, 12, 14 + random.bounded(7), random.bounded(24),
                                random.bounded(60), random.bounded(60), random.bounded(1000));
    p.money = random.bounded(1, 3000) / 10.0;
    if (round % 3 == 0) {
        const TDateTime end{p.start.value + random.bounded(1, 1440) / 1440.0};
        p.money = std::round(SpanCost(p.tariff, end, p.start) * 100) / 100;
    }
    return p;
}

}  // namespace zk::test

#include "settings/TariffWeek.h"

#include "tariffs/TariffEngine.h"

namespace zk {
namespace {

// Any Monday does: the engine sees only the day of the week.
const TDateTime kMonday = TDateTime::encode(2024, 1, 1);

// Every window starts and stops on a whole minute, so inside a minute every decision of the
// engine stays the same. One look per minute, at its middle, describes the whole minute exactly
// and never lands on a window's edge, where the engine's "from ... included" and "up to ...
// included" would leave slivers a minute wide. The week's 10,080 looks take milliseconds, so no
// cleverer sampling is worth its risk.
TDateTime middleOfMinute(int day, int minute) {
    return kMonday + day + (minute + 0.5) / TariffWeek::kMinutesPerDay;
}

// The variant shown at each minute of a day as stretches, equal neighbours merged.
template <typename ShownAt>
QVector<WeekStretch> stretchesOf(const ShownAt& shownAt) {
    QVector<WeekStretch> stretches;
    for (int m = 0; m < TariffWeek::kMinutesPerDay; ++m) {
        const int variant = shownAt(m);
        if (!stretches.isEmpty() && stretches.back().variant == variant) {
            stretches.back().to = m + 1;
        } else {
            stretches.append({m, m + 1, variant});
        }
    }
    return stretches;
}

int variantStarting(const TTarif& tariff, TDateTime start, int minutes) {
    return StartingVariant(tariff, start + minutes * TDateTime::kMinute, start);
}

// The session a variant's condition asks for. A minute more than a ">=" condition's: the engine
// counts a span cut at midnight a millisecond short, so a session of exactly that length would
// miss the condition around midnight.
int sessionMinutesFor(const TTarifVariants& v) {
    return v.conditionOperator == u'=' ? v.conditionMinutes : v.conditionMinutes + 1;
}

}  // namespace

TariffWeek::Days TariffWeek::hoursOf(const TTarif& tariff) {
    Days hours;
    for (int day = 0; day < kDays; ++day) {
        hours[day] =
            stretchesOf([&](int m) { return variantStarting(tariff, middleOfMinute(day, m), 60); });
    }
    return hours;
}

TariffWeek::TariffWeek(TTarif tariff) : tariff_(std::move(tariff)), hours_(hoursOf(tariff_)) {
    for (int i = 0; i < tariff_.variants.size(); ++i) {
        const TTarifVariants& v = tariff_.variants[i];
        if (!v.ispacket && !v.hasCondition) {
            continue;
        }
        const auto shown = [&](int day, int m) {
            const TDateTime at = middleOfMinute(day, m);
            return v.ispacket ? PacketOnSale(v, at)
                              : variantStarting(tariff_, at, sessionMinutesFor(v)) == i;
        };
        Band band{i, {}};
        bool anywhere = false;
        for (int day = 0; day < kDays; ++day) {
            for (const WeekStretch& s :
                 stretchesOf([&](int m) { return shown(day, m) ? i : -1; })) {
                if (s.variant >= 0) {
                    band.days[day].append(s);
                    anywhere = true;
                }
            }
        }
        if (anywhere) {
            bands_.append(band);
        }
    }
}

QVector<WeekSpan> TariffWeek::holesIn(const Days& hours) {
    QVector<WeekSpan> holes;
    for (int day = 0; day < kDays; ++day) {
        for (const WeekStretch& s : hours[day]) {
            if (s.variant >= 0) {
                continue;
            }
            const WeekSpan span{day * kMinutesPerDay + s.from, day * kMinutesPerDay + s.to};
            if (!holes.isEmpty() && holes.back().to == span.from) {
                holes.back().to = span.to;
            } else {
                holes.append(span);
            }
        }
    }
    if (holes.size() > 1 && holes.front().from == 0 && holes.back().to == kMinutesPerWeek) {
        holes.back().to += holes.front().to;
        holes.removeFirst();
    }
    return holes;
}

}  // namespace zk

#pragma once

#include "tariffs/TTarif.h"

#include <QVector>

#include <array>

namespace zk {

// Minutes [from, to) of one day, and the variant shown there.
struct WeekStretch {
    int from = 0;
    int to = 0;
    int variant = -1;  // index into the tariff's variants; -1 when no variant covers it
    friend bool operator==(const WeekStretch&, const WeekStretch&) = default;
};

// Minutes [from, to) of the week counted from Monday 0:00; `to` may pass the end of the week
// when the span runs on into the next Monday.
struct WeekSpan {
    int from = 0;
    int to = 0;
    friend bool operator==(const WeekSpan&, const WeekSpan&) = default;
};

// A tariff's week as the server's pricing engine sees it, for the tariff page's chart and for
// the question before a change that leaves time uncovered.
class TariffWeek {
public:
    static constexpr int kDays = 7;
    static constexpr int kMinutesPerDay = 1440;
    static constexpr int kMinutesPerWeek = kDays * kMinutesPerDay;
    using Days = std::array<QVector<WeekStretch>, kDays>;

    // A strip under the days for one variant: a packet where it is on sale, or a variant with a
    // condition where a session long enough for the condition is priced by it from its start.
    struct Band {
        int variant = 0;
        Days days;  // only the stretches where the band shows
    };

    explicit TariffWeek(TTarif tariff);

    const TTarif& tariff() const { return tariff_; }
    // Day 0 is Monday. The stretches tile the day; each shows the variant that prices the start
    // of a one-hour session begun in it on an ordinary computer.
    const QVector<WeekStretch>& hours(int day) const { return hours_[day]; }
    const QVector<Band>& bands() const { return bands_; }
    // The time in which a one-hour session starts on no variant, in week order; a span over a
    // midnight, also the one from Sunday to Monday, is one.
    QVector<WeekSpan> holes() const { return holesIn(hours_); }
    // The same without working out the bands, which may take many times longer.
    static QVector<WeekSpan> holesOf(const TTarif& tariff) { return holesIn(hoursOf(tariff)); }

private:
    static Days hoursOf(const TTarif& tariff);
    static QVector<WeekSpan> holesIn(const Days& hours);

    TTarif tariff_;
    Days hours_;
    QVector<Band> bands_;
};

}  // namespace zk

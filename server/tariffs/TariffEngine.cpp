#include "tariffs/TariffEngine.h"

#include "base/MoneyCompare.h"
#include "options/TOptions.h"

#include <array>
#include <cmath>

namespace zk {
namespace {

constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kMsPerMinute = 60000;
constexpr int kMaxSegments = 101;
constexpr int kLastMinute = 1439;
// A window that stops at 0:00 stops at the very end of its day.
constexpr double kEndOfDayMs = 0.999999999 * kMsPerDay;

qint64 msOf(double days) {
    return std::llround(days * kMsPerDay);
}

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

qint64 dayOf(double t) {
    return floorDiv(msOf(t), kMsPerDay);
}

qint64 msOfDay(double t) {
    return msOf(t) - dayOf(t) * kMsPerDay;
}

// Day 0 (1899-12-30) was a Saturday; Monday is 1, Sunday 7.
int dayOfWeek(qint64 day) {
    const int w = int(((day % 7) + 7) % 7);
    return (w + 5) % 7 + 1;
}

QChar dayDigit(qint64 day) {
    return QChar(char16_t(u'0' + dayOfWeek(day)));
}

// Hours and minutes of a time of day: the window's cut points have no seconds.
double hoursAndMinutes(double timeOfDay) {
    return double(msOf(timeOfDay) / kMsPerMinute * kMsPerMinute) / kMsPerDay;
}

struct Segment {
    double start;
    double end;
    int variant;    // index into the tariff's variants, -1 for none
    bool midnight;  // one of the two halves of a span cut at midnight
    bool atEnd;     // ends at the end of the span
};

// What one SpanCost run decided, so that EndForMoney can tell for which other ends of the span
// every decision would come out the same: a fingerprint of the decisions, and the minutes after
// the span's start at which one of them could change.
class SpanTrace {
public:
    SpanTrace(double spanStart, int minute) : startMs_(msOf(spanStart)), minute_(minute) {}

    void mix(qint64 value) { hash_ = (hash_ ^ quint64(value)) * 1099511628211ull; }
    // A decision depends on whether the span's end lies after `moment` (in ms).
    void endPasses(qint64 momentMs) {
        const qint64 d = momentMs - startMs_;
        if (d >= 0) {
            addBreak(int(std::min<qint64>(d / kMsPerMinute + 1, kLastMinute + 1)));
        }
    }
    // A condition on a length that grows with the end changes when it reaches `target` minutes.
    void lengthReaches(int currentMinutes, int targetMinutes) {
        const qint64 at = qint64(minute_) + targetMinutes - currentMinutes;
        if (at > 0 && at <= kLastMinute + 1) {
            addBreak(int(at));
            addBreak(int(std::min<qint64>(at + 1, kLastMinute + 1)));
        }
    }

    quint64 hash() const { return hash_; }
    // Price per hour of the piece that holds the span's end: how fast the price grows with it.
    double endRate() const { return endRate_; }
    void setEndRate(double rate) { endRate_ = rate; }
    // The first minute of the stretch [result, minute] over which no decision changes.
    int stretchStart() const {
        if (overflow_) {
            return minute_;
        }
        int lowest = 1;
        for (int i = 0; i < count_; ++i) {
            if (breaks_[i] <= minute_ && breaks_[i] > lowest) {
                lowest = breaks_[i];
            }
        }
        return lowest;
    }

private:
    void addBreak(int minute) {
        if (count_ == int(breaks_.size())) {
            overflow_ = true;
            return;
        }
        breaks_[count_++] = minute;
    }

    qint64 startMs_;
    int minute_;
    quint64 hash_ = 1469598103934665603ull;
    std::array<int, 512> breaks_{};
    int count_ = 0;
    bool overflow_ = false;
    double endRate_ = 0;
};

class SpanPricer {
public:
    SpanPricer(const TTarif& tariff, SpanTrace* trace) : tariff_(tariff), trace_(trace) {}

    double price(double end, double start) {
        n_ = 0;
        const qint64 startDay = dayOf(start);
        const qint64 endDay = dayOf(end);
        if (trace_) {
            trace_->endPasses((startDay + 1) * kMsPerDay - 1);
        }
        if (dayOfWeek(startDay) != dayOfWeek(endDay)) {
            segs_[n_++] = {start, double(startDay * kMsPerDay + kMsPerDay - 1) / kMsPerDay, -1,
                           true, false};
            segs_[n_++] = {double(endDay), end, -1, true, true};
        } else {
            segs_[n_++] = {start, end, -1, false, true};
        }
        note(n_);

        std::array<int, TTarif::kMaxVariants> candidates{};
        int count = 0;
        for (int i = 0; i < tariff_.variants.size() && count < int(candidates.size()); ++i) {
            if (!tariff_.variants[i].ispacket) {
                candidates[count++] = i;
            }
        }
        while (anyOpenSegment()) {
            // A removal lets the next candidate slip into the removed one's place unexamined.
            for (int i = 0; i < count; ++i) {
                if (!appliesToAnyOpen(candidates[i])) {
                    std::copy(candidates.begin() + i + 1, candidates.begin() + count,
                              candidates.begin() + i);
                    --count;
                    note(-1 - i);
                }
            }
            if (count == 0) {
                break;
            }
            int best = 0;
            for (int i = 1; i < count; ++i) {
                if (tariff_.variants[candidates[i]].cost <
                    tariff_.variants[candidates[best]].cost) {
                    best = i;
                }
            }
            note(candidates[best]);
            apply(candidates[best]);
            std::copy(candidates.begin() + best + 1, candidates.begin() + count,
                      candidates.begin() + best);
            --count;
        }

        double sum = 0;
        for (int j = 0; j < n_; ++j) {
            const Segment& g = segs_[j];
            if (g.variant >= 0 && g.start <= g.end) {
                sum += SecondsOf(g.end - g.start) / 3600.0 * tariff_.variants[g.variant].cost;
                if (trace_ && g.atEnd) {
                    trace_->setEndRate(tariff_.variants[g.variant].cost);
                }
            }
        }
        return sum;
    }

    // The variant of the first piece of the span that price() assigned, -1 for none.
    int startingVariant() const {
        for (int j = 0; j < n_; ++j) {
            if (segs_[j].end > segs_[j].start) {
                return segs_[j].variant;
            }
        }
        return n_ > 0 ? segs_[0].variant : -1;
    }

    int relation(const TTarifVariants& v, const Segment& g) {
        const int r = relationOf(v, g);
        note(r);
        return r;
    }

private:
    void note(qint64 value) {
        if (trace_) {
            trace_->mix(value);
        }
    }

    int relationOf(const TTarifVariants& v, const Segment& g) {
        const qint64 day = dayOf(g.start);
        const QChar today = dayDigit(day);
        const bool inDays = v.daysOfWeek.contains(today);
        const bool inEnd = v.endDays.contains(today);
        if (!inDays && !inEnd) {
            return 0;
        }
        const double tS = double(msOfDay(g.start));
        const double tE = double(msOfDay(g.end));
        double vA = double(msOf(v.start));
        double vB = msOf(v.stop) == 0 ? kEndOfDayMs : double(msOf(v.stop));
        if (inEnd && !inDays) {
            vA = 0;
        }
        if (inDays && !inEnd) {
            vB = 0;
        }
        if (trace_ && g.atEnd) {
            for (double edge : {vA, vB}) {
                if (edge < kMsPerDay) {
                    trace_->endPasses(day * kMsPerDay + qint64(edge));
                }
            }
        }
        if (vB > vA) {
            if (tS >= vA && tE <= vB)
                return 1;
            if (tS < vA && tE > vB)
                return 2;
            if (tE > vB && tS < vB)
                return 3;
            if (tS < vA && tE > vA)
                return 4;
            return 0;
        }
        if (vB == vA) {
            return 0;
        }
        if ((tS < vB && tE <= vB) || (tS >= vA && tE > vA) || (tS >= vB && tE <= vB))
            return 1;
        if (tE > vA && tS < vB)
            return 5;
        if (tS < vB)
            return 3;
        if (tE > vA)
            return 4;
        return 0;
    }

    static qint64 lengthMs(const Segment& g) { return msOfDay(g.end) - msOfDay(g.start); }

    bool conditionHolds(const TTarifVariants& v, int j) {
        if (!v.hasCondition) {
            return true;
        }
        qint64 length = lengthMs(segs_[j]);
        bool growsWithEnd = segs_[j].atEnd;
        for (int k : {j - 1, j + 1}) {
            if (k >= 0 && k < n_ && segs_[k].midnight) {
                length += lengthMs(segs_[k]);
                growsWithEnd = growsWithEnd || segs_[k].atEnd;
            }
        }
        const int minutes = int((std::llabs(length) % kMsPerDay) / kMsPerMinute);
        if (trace_ && growsWithEnd) {
            trace_->lengthReaches(minutes, v.conditionMinutes);
        }
        bool holds = true;
        if (v.conditionOperator == u'=') {
            holds = minutes == v.conditionMinutes;
        } else if (v.conditionOperator == QLatin1String(">=")) {
            holds = minutes >= v.conditionMinutes;
        }
        note(holds);
        return holds;
    }

    bool applies(int variant, int j) {
        const TTarifVariants& v = tariff_.variants[variant];
        return relation(v, segs_[j]) != 0 && conditionHolds(v, j);
    }

    bool anyOpenSegment() const {
        for (int j = 0; j < n_; ++j) {
            if (segs_[j].variant < 0) {
                return true;
            }
        }
        return false;
    }

    bool appliesToAnyOpen(int variant) {
        for (int j = 0; j < n_; ++j) {
            if (segs_[j].variant < 0 && applies(variant, j)) {
                return true;
            }
        }
        return false;
    }

    // Replaces segment j by the given pieces; false when the list has no room for them.
    bool replace(int j, std::initializer_list<Segment> pieces) {
        const int extra = int(pieces.size()) - 1;
        if (n_ + extra > kMaxSegments) {
            return false;
        }
        std::copy_backward(segs_.begin() + j + 1, segs_.begin() + n_, segs_.begin() + n_ + extra);
        std::copy(pieces.begin(), pieces.end(), segs_.begin() + j);
        n_ += extra;
        return true;
    }

    void apply(int variant) {
        const TTarifVariants& v = tariff_.variants[variant];
        int j = 0;
        while (j < n_) {
            const Segment g = segs_[j];
            if (g.variant >= 0) {
                ++j;
                continue;
            }
            const int r = relation(v, g);
            if (r == 0 || !conditionHolds(v, j)) {
                ++j;
                continue;
            }
            const double date = double(dayOf(g.start));
            const double ws = date + hoursAndMinutes(v.start);
            const double we = date + hoursAndMinutes(v.stop);
            const bool e = g.atEnd;
            // The pieces that get the variant lose the midnight mark; in cases 2 and 4 the first
            // piece, which stays open, keeps the mark of the segment that was cut.
            switch (r) {
                case 1:
                    segs_[j].variant = variant;
                    j += 1;
                    break;
                case 2:
                    j += replace(j, {{g.start, ws, -1, g.midnight, false},
                                     {ws, we, variant, false, false},
                                     {we, g.end, -1, false, e}})
                             ? 3
                             : 1;
                    break;
                case 3:
                    j += replace(j,
                                 {{g.start, we, variant, false, false}, {we, g.end, -1, false, e}})
                             ? 2
                             : 1;
                    break;
                case 4:
                    j += replace(j, {{g.start, ws, -1, g.midnight, false},
                                     {ws, g.end, variant, false, e}})
                             ? 2
                             : 1;
                    break;
                case 5:
                    j += replace(j, {{g.start, we, variant, false, false},
                                     {we, ws, -1, false, false},
                                     {ws, g.end, variant, false, e}})
                             ? 3
                             : 1;
                    break;
            }
        }
    }

    const TTarif& tariff_;
    SpanTrace* trace_;
    std::array<Segment, kMaxSegments> segs_{};
    int n_ = 0;
};

double minutesAfter(double start, int minutes) {
    return start + minutes / 1440.0;
}

const TTarifVariants* lastPacket(const TTarif& tariff, int variantId) {
    const TTarifVariants* found = nullptr;
    for (const TTarifVariants& v : tariff.variants) {
        if (v.id == variantId && v.ispacket) {
            found = &v;
        }
    }
    return found;
}

double vipFactor(const TOptions& options) {
    return options.VIPk / 100.0 + 1;
}

}  // namespace

int SecondsOf(double length) {
    return int((std::llabs(msOf(length)) % kMsPerDay) / 1000);
}

int WindowRelation(const TTarifVariants& variant, TDateTime s, TDateTime e) {
    TTarif single;
    SpanPricer pricer(single, nullptr);
    return pricer.relation(variant, Segment{s.value, e.value, -1, false, true});
}

double SpanCost(const TTarif& tariff, TDateTime end, TDateTime start) {
    return SpanPricer(tariff, nullptr).price(end.value, start.value);
}

int StartingVariant(const TTarif& tariff, TDateTime end, TDateTime start) {
    SpanPricer pricer(tariff, nullptr);
    pricer.price(end.value, start.value);
    return pricer.startingVariant();
}

TDateTime EndForMoneyReference(const TTarif& tariff, double money, TDateTime start) {
    if (money <= 0) {
        return start;
    }
    for (int k = kLastMinute; k >= 1; --k) {
        const TDateTime end{minutesAfter(start.value, k)};
        if (moneyCovers(money, SpanCost(tariff, end, start))) {
            return end;
        }
    }
    return TDateTime{minutesAfter(start.value, 1)};
}

TDateTime EndForMoney(const TTarif& tariff, double money, TDateTime start) {
    if (money <= 0) {
        return start;
    }
    struct Probe {
        double cost;
        quint64 hash;
        int stretchStart;
        double endRate;
    };
    const auto probe = [&](int k) {
        SpanTrace trace(start.value, k);
        const double cost =
            SpanPricer(tariff, &trace).price(minutesAfter(start.value, k), start.value);
        return Probe{cost, trace.hash(), trace.stretchStart(), trace.endRate()};
    };
    const auto at = [&](int k) { return TDateTime{minutesAfter(start.value, k)}; };

    // Walk down from the latest minute one stretch at a time. Within a stretch every decision of
    // the pricing is the same, so the price moves with the end in one direction only.
    int k = kLastMinute;
    while (k >= 1) {
        const Probe top = probe(k);
        if (moneyCovers(money, top.cost)) {
            return at(k);
        }
        const int low = top.stretchStart;
        if (low >= k) {
            --k;
            continue;
        }
        // Over the stretch the end's piece grows by a whole minute per minute, so the price at
        // its start is known; only a stretch that may hold a fitting minute needs a look there.
        const double lowest = top.cost - (k - low) / 60.0 * top.endRate;
        if (compareMoney(lowest - 1e-7 * std::max(1.0, std::abs(money)), money) > 0) {
            k = low - 1;
            continue;
        }
        const Probe bottom = probe(low);
        if (bottom.hash != top.hash) {
            --k;  // the stretch was misjudged: fall back to one minute at a time
            continue;
        }
        if (!moneyCovers(money, bottom.cost)) {
            k = low - 1;
            continue;
        }
        // bottom fits and top does not: the last minute that fits lies in [low, k).
        int fits = low;
        int fails = k;
        double fitCost = bottom.cost;
        double failCost = top.cost;
        while (fails - fits > 1) {
            int guess = fits + int((money - fitCost) / (failCost - fitCost) * (fails - fits));
            guess = std::clamp(guess, fits + 1, fails - 1);
            const double cost = probe(guess).cost;
            if (moneyCovers(money, cost)) {
                fits = guess;
                fitCost = cost;
            } else {
                fails = guess;
                failCost = cost;
            }
        }
        return at(fits);
    }
    return at(1);
}

double RoundTime(int step, int direction, double length) {
    qint64 s = SecondsOf(length);
    if (step <= 0) {
        return double(s) / 86400.0;
    }
    if (s < 2) {
        s += 5;
    }
    if (direction == 1) {
        s -= 1;
    }
    qint64 r = (s / step + 1) * step;
    if (direction == -1 && r > s) {
        r -= step;
    }
    if (r / 3600 >= 24) {
        return (23 * 60 + 59) / 1440.0;
    }
    return double(r) / 86400.0;
}

double RoundMoney(double step, int direction, double sum) {
    if (step <= 0) {
        return sum;
    }
    // A sum that is a multiple of the step up to the last binary digits stays as it is.
    const double units = sum / step;
    const double nearest = std::round(units);
    double r = (std::abs(units - nearest) < 1e-9 ? nearest : std::ceil(units)) * step;
    if (direction == -1 && r > sum + 1e-9 * step) {
        r -= step;
    }
    return r;
}

double TimeForMoney(const TTarif& tariff, const TOptions& options, bool vip, double money,
                    TDateTime start) {
    if (compareMoney(money, options.StartMoneyMinimum) < 0) {
        return 0;
    }
    if (vip) {
        money /= vipFactor(options);
    }
    const TDateTime end = EndForMoney(tariff, money, start);
    return RoundTime(tariff.roundtime, -1, end - start);
}

double CostOfSpan(const TTarif& tariff, const TOptions& options, bool vip, TDateTime end,
                  TDateTime start) {
    const double length = RoundTime(tariff.roundtime, 1, end - start);
    double cost = SpanCost(tariff, start + length, start);
    if (vip) {
        cost *= vipFactor(options);
    }
    return std::max(cost, options.StartMoneyMinimum);
}

double PacketStart(const TTarif& tariff, int variantId) {
    const TTarifVariants* v = lastPacket(tariff, variantId);
    return v ? v->start : 0.0;
}

double PacketLength(const TTarif& tariff, int variantId) {
    const TTarifVariants* v = lastPacket(tariff, variantId);
    if (!v) {
        return 0.0;
    }
    const double start = double(msOf(v->start) % kMsPerDay) / kMsPerDay;
    const double stop = double(msOf(v->stop) % kMsPerDay) / kMsPerDay;
    return stop > start ? stop - start : 1.0 - (start - stop);
}

double PacketPrice(const TTarif& tariff, const TOptions& options, int variantId, bool vip) {
    for (const TTarifVariants& v : tariff.variants) {
        if (v.id == variantId && v.ispacket) {
            return vip ? RoundMoney(tariff.roundmoney, 1, vipFactor(options) * v.cost) : v.cost;
        }
    }
    return 0;
}

bool PacketStartedYesterday(const TTarif& tariff, int variantId, TDateTime now) {
    const TTarifVariants* v = lastPacket(tariff, variantId);
    if (!v) {
        return false;
    }
    const qint64 today = dayOf(now.value);
    if (!v->daysOfWeek.contains(dayDigit(today - 1))) {
        return false;
    }
    if (v->daysOfWeek.contains(dayDigit(today))) {
        const double from = double(today) + hoursAndMinutes(v->start);
        double to = double(today) + hoursAndMinutes(v->stop);
        // A night packet bought before midnight belongs to tonight, not to last night: its
        // window today runs from its start on past the end of the day.
        if (to < from) {
            to = double(today + 1);
        }
        if (now.value >= from && now.value < to) {
            return false;
        }
    }
    return true;
}

QString PacketName(const TTarif& tariff, int variantId) {
    const TTarifVariants* v = lastPacket(tariff, variantId);
    return v ? v->name : QString();
}

PacketWindow PacketWindowAt(const TTarif& tariff, int variantId, TDateTime now) {
    double day = now.dateOnly().value - (PacketStartedYesterday(tariff, variantId, now) ? 1 : 0);
    // From 0:00 to 0:00 is the whole of the day after the one the window starts on, as the
    // engine prices it (see TTarifVariants::deriveEndDays).
    const TTarifVariants* v = lastPacket(tariff, variantId);
    if (v && msOf(v->start) % kMsPerDay == 0 && msOf(v->stop) % kMsPerDay == 0) {
        day += 1;
    }
    const TDateTime start{day + PacketStart(tariff, variantId)};
    return {start, start + PacketLength(tariff, variantId)};
}

bool PacketOnSale(const TTarifVariants& variant, TDateTime moment) {
    return variant.ispacket && WindowRelation(variant, moment, moment) != 0;
}

}  // namespace zk

#include "zkresource/TarifEngine.h"

#include "zkresource/OleDate.h"

#include <cmath>

namespace zk::com {

namespace {

// Prices of periods are summed with the hour factor rounded to eight digits, the walk towards
// the end for a sum uses it exact; large sums differ between the two in the last digits.
constexpr double kHourPerSecond = 0.00027777778;
constexpr double kHourPerSecondExact = 0.0002777777777777778;
constexpr int kLastSecondOfDay = 86399;

bool overlap(long long aStart, long long aEnd, long long bStart, long long bEnd) {
    return aStart < bEnd && aEnd > bStart;
}

// True when the span [start, end) lies wholly after `other` but, moved back one week, reaches
// into it: the span belongs to the next week there.
bool meetsBackAWeek(long long start, long long end, long long otherStart, long long otherEnd) {
    return start - kWeekSeconds < otherEnd && end - kWeekSeconds > otherStart && start >= otherEnd;
}

void setStart(Duration& segment, DATE moment, int weekDay) {
    segment.start = moment;
    segment.dayStart = weekDay;
}

void setEnd(Duration& segment, DATE moment, int weekDay) {
    segment.end = moment;
    segment.dayEnd = weekDay;
}

// Whole seconds that the rest of the money buys at the segment's cost (per hour, or for a
// packet its whole price); a cost of 0 gives 0 rather than an undefined conversion, and
// nonsense sums stay within two weeks.
long long secondsForMoney(double money, double hourlyCost) {
    const double seconds = money / hourlyCost * 3600.0;
    if (!std::isfinite(seconds))
        return 0;
    return static_cast<long long>(
        std::trunc(std::fmax(-2.0 * kWeekSeconds, std::fmin(2.0 * kWeekSeconds, seconds))));
}

// Strictly inside the duration, this week or (for one that runs over the week's end) the next.
bool inEffectAt(const Duration& duration, long long position) {
    const long long dS = duration.startPosition();
    const long long dE = duration.endPosition();
    return (dS < position && position < dE) ||
           (dS < position + kWeekSeconds && position + kWeekSeconds < dE);
}

}  // namespace

long long weekPosition(int weekDay, int secondsOfDay) {
    return (24LL * (weekDay - 1)) * 3600 + secondsOfDay;
}

long long weekPositionOf(DATE moment) {
    const DecodedDate decoded = decodeDate(moment);
    return weekPosition(decoded.weekDay(), decoded.secondsOfDay());
}

long long Duration::startPosition() const {
    return weekPosition(dayStart, decodeDate(start).secondsOfDay());
}

long long Duration::endPosition() const {
    const long long from = startPosition();
    const int endOfDay = decodeDate(end).secondsOfDay();
    const long long to = weekPosition(dayEnd, endOfDay);
    // An end at 23:59:59 is how a window says "to the end of the day": it reaches midnight, so
    // a whole day costs a whole day and the next day's window follows without a gap.
    const long long reach = endOfDay == kLastSecondOfDay ? 1 : 0;
    return (to < from ? to + kWeekSeconds : to) + reach;
}

TarifEngine::AddResult TarifEngine::addDuration(const Duration& duration) {
    const auto validDay = [](int day) { return day >= 1 && day <= 7; };
    if (!validDay(duration.dayStart) || !validDay(duration.dayEnd))
        return AddResult::WeekDayOutOfRange;
    if (durations_.size() >= kMaxDurations)
        return AddResult::TableFull;
    durations_.push_back(duration);
    return AddResult::Added;
}

bool TarifEngine::takeDurations(DATE from, DATE to) {
    const int fromDay = decodeDate(from).weekDay();
    const int toDay = decodeDate(to).weekDay();
    const long long qS = weekPositionOf(from);
    long long qE = weekPositionOf(to);
    if (qE < qS)
        qE += kWeekSeconds;

    // A period over the week's end meets a window in this week and its copy in the next (or,
    // seen from the other side, the last week's copy); each meeting is a piece of its own, so a
    // window is never stretched past its end and never missed after the week turns.
    for (const Duration& duration : durations_) {
        for (const long long shift : {-kWeekSeconds, 0LL, kWeekSeconds}) {
            const long long dS = duration.startPosition() + shift;
            const long long dE = duration.endPosition() + shift;
            bool taken = overlap(qS, qE, dS, dE);
            if (duration.isPacket())
                taken = taken && dS >= qS && dE <= qE;
            if (!taken)
                continue;
            if (segments_.size() >= kMaxSegments)
                return false;
            Duration segment = duration;
            if (dS < qS)
                setStart(segment, from, fromDay);
            if (dE > qE)
                setEnd(segment, to, toDay);
            segments_.push_back(std::move(segment));
        }
    }
    return true;
}

bool TarifEngine::resolveOverlaps() {
    for (bool splitInPass = true; splitInPass;) {
        std::vector<Duration> copies;
        const std::size_t count = segments_.size();
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t j = i + 1; j < count; ++j) {
                Duration& first = segments_[i];
                Duration& second = segments_[j];
                if (first.priority == second.priority || first.removed() || second.removed())
                    continue;
                Duration& high = first.priority > second.priority ? first : second;
                Duration& low = first.priority > second.priority ? second : first;
                long long hS = high.startPosition();
                long long hE = high.endPosition();
                long long lS = low.startPosition();
                long long lE = low.endPosition();
                if (meetsBackAWeek(hS, hE, lS, lE)) {
                    hS -= kWeekSeconds;
                    hE -= kWeekSeconds;
                }
                if (meetsBackAWeek(lS, lE, hS, hE)) {
                    lS -= kWeekSeconds;
                    lE -= kWeekSeconds;
                }
                if (lS >= hS && lE <= hE) {
                    low.priority = -1;
                } else if (lS >= hS && lE > hE && lS < hE) {
                    setStart(low, high.end, high.dayEnd);
                } else if (lS < hS && hS < lE && lE <= hE) {
                    setEnd(low, high.start, high.dayStart);
                } else if (lS < hS && lE > hE) {
                    if (count + copies.size() >= kMaxSegments)
                        return false;
                    Duration rest = low;
                    setStart(rest, high.end, high.dayEnd);
                    setEnd(low, high.start, high.dayStart);
                    copies.push_back(std::move(rest));
                }
            }
        }
        splitInPass = !copies.empty();
        for (Duration& copy : copies)
            segments_.push_back(std::move(copy));
    }
    return true;
}

bool TarifEngine::buildSegments(DATE from, DATE to) {
    segments_.clear();
    return takeDurations(from, to) && resolveOverlaps();
}

std::optional<float> TarifEngine::calculateCost(DATE start, DATE end) {
    if (start == end)
        return 0.0f;
    if (!buildSegments(start, end))
        return std::nullopt;
    float cost = 0;
    for (const Duration& segment : segments_) {
        if (segment.removed())
            continue;
        if (segment.isPacket())
            cost = float(double(cost) + segment.cost);
        else
            cost = float(double(cost) + double(segment.endPosition() - segment.startPosition()) *
                                            segment.cost * kHourPerSecond);
    }
    return cost;
}

std::optional<DATE> TarifEngine::calculateTimeEnd(DATE start, float money) {
    if (money == 0)
        return start;
    if (!buildSegments(start, start + 1.0))
        return std::nullopt;
    const DecodedDate origin = decodeDate(start);
    const long long originPosition = weekPosition(origin.weekDay(), origin.secondsOfDay());
    const auto distance = [&](const Duration& segment) {
        const long long position = segment.startPosition();
        return position >= originPosition ? position - originPosition
                                          : position - originPosition + kWeekSeconds;
    };

    double spent = 0;
    for (;;) {
        Duration* next = nullptr;
        for (Duration& segment : segments_) {
            if (!segment.removed() && (!next || distance(segment) < distance(*next)))
                next = &segment;
        }
        if (!next)
            return start + 1.0;  // the money outlasts everything on offer in the next day
        const double price = next->isPacket()
                                 ? double(next->cost)
                                 : double(next->endPosition() - next->startPosition()) *
                                       next->cost * kHourPerSecondExact;
        if (double(money) <= spent + price) {
            const long long seconds = secondsForMoney(double(money) - spent, next->cost);
            const DecodedDate segmentStart = decodeDate(next->start);
            const double nextDay = next->dayStart != origin.weekDay() ? 1.0 : 0.0;
            return double(origin.day) + nextDay +
                   double(segmentStart.secondsOfDay() + seconds) / 86400.0;
        }
        spent += price;
        next->priority = -1;
    }
}

std::u16string TarifEngine::durationsVariants(DATE now) const {
    const long long n = weekPositionOf(now);
    std::u16string list;
    for (const Duration& duration : durations_) {
        if (duration.isPacket() && inEffectAt(duration, n))
            list += u"<" + duration.descr + u">";
    }
    return list;
}

const Duration* TarifEngine::durationDetails(std::u16string_view description, DATE now) const {
    const long long n = weekPositionOf(now);
    for (const Duration& duration : durations_) {
        if (inEffectAt(duration, n) && duration.descr == description)
            return &duration;
    }
    return nullptr;
}

}  // namespace zk::com

#pragma once

#include "zkresource/ComTypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::com {

// Seconds from Monday 0:00:00 to the given week day (1 Monday ... 7 Sunday) and time of day.
long long weekPosition(int weekDay, int secondsOfDay);
long long weekPositionOf(DATE moment);

constexpr long long kWeekSeconds = 604800;

// A weekly time window with a price: per hour, or (a packet) for the whole window. Only the
// time of day of `start` and `end` counts; the week days say where on the week they lie.
struct Duration {
    DATE start = 0;
    int dayStart = 1;
    DATE end = 0;
    int dayEnd = 1;
    float cost = 0;
    int isAllDurationCost = 0;
    int priority = 0;  // larger wins where windows overlap; -1 marks a removed segment
    std::u16string descr;

    bool isPacket() const { return isAllDurationCost != 0; }
    bool removed() const { return priority == -1; }
    long long startPosition() const;
    // Past the start position: a window that ends earlier in the week runs over its end, and
    // an end at 23:59:59 reaches the midnight after it.
    long long endPosition() const;
};

// The pricing of the automation Tarif object: durations on a weekly timeline, overlaps
// settled by priority, every period taken modulo one week. It is separate from the server's
// tariff engine and answers differently where the two models differ.
class TarifEngine {
public:
    static constexpr std::size_t kMaxDurations = 100;
    static constexpr std::size_t kMaxSegments = 40;

    enum class AddResult { Added, WeekDayOutOfRange, TableFull };
    AddResult addDuration(const Duration& duration);
    const std::vector<Duration>& durations() const { return durations_; }

    // The price of the period; none when the overlaps need more segments than the table holds.
    std::optional<float> calculateCost(DATE start, DATE end);
    // The moment at which the money runs out; none on the same overflow.
    std::optional<DATE> calculateTimeEnd(DATE start, float money);
    // "<name><name>" for every packet on offer at the moment.
    std::u16string durationsVariants(DATE now) const;
    // The first duration of that description in effect at the moment.
    const Duration* durationDetails(std::u16string_view description, DATE now) const;

    // The working segments of the last calculation.
    const std::vector<Duration>& segments() const { return segments_; }

private:
    bool buildSegments(DATE from, DATE to);
    bool takeDurations(DATE from, DATE to);
    bool resolveOverlaps();

    std::vector<Duration> durations_;
    std::vector<Duration> segments_;
};

}  // namespace zk::com

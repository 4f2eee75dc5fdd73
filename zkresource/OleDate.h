#pragma once

#include "zkresource/ComTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk::com {

// A date split into its day number (days since 1899-12-30) and the time of day rounded to the
// millisecond; a time that rounds up to midnight belongs to the next day. Dates that are not
// finite or lie beyond the years 0 to 9999 are clamped, so no caller meets an undefined value.
struct DecodedDate {
    long long day = 0;
    int msOfDay = 0;

    int weekDay() const;  // 1 Monday ... 7 Sunday
    int secondsOfDay() const { return msOfDay / 1000; }
};

DecodedDate decodeDate(DATE date);

DATE encodeDate(int year, unsigned month, unsigned day);
DATE encodeTime(int hours, int minutes, int seconds);

// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS]" (or with "T"), "HH:MM[:SS]" (a time of day on
// day 0) or a plain number of days.
std::optional<DATE> parseDate(std::string_view text);
// "YYYY-MM-DD HH:MM:SS"
std::string formatDate(DATE date);

}  // namespace zk::com

/*
 * Converts between DATE values, counted in fractional days from 1899-12-30, and calendar parts or
 * text. decodeDate splits a value into a day number and milliseconds of the day; encodeDate and
 * encodeTime build values from parts. parseDate tries a calendar date, then a time of day, then a
 * plain number, in that order. formatDate decodes a value and prints it through std::chrono's
 * civil calendar.
 */
#include "zkresource/OleDate.h"

#include "zkresource/TextReader.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace zk::com {

namespace {

constexpr long long kMsPerDay = 86400000;
constexpr double kLimitDays = 3000000.0;  // a little past the year 9999 either way

const std::chrono::sys_days kEpoch = std::chrono::year{1899} / 12 / 30;

std::optional<DATE> readTime(std::string_view text) {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    if (!readDigits(text, 2, hours) || !readChar(text, ':') || !readDigits(text, 2, minutes))
        return std::nullopt;
    // Seconds are optional: they are read only if text is left, and then must be ":SS".
    if (!text.empty() && (!readChar(text, ':') || !readDigits(text, 2, seconds)))
        return std::nullopt;
    // The range checks come after the whole text is consumed, so "24:00" and "12:30x" both fail.
    if (!text.empty() || hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    return encodeTime(hours, minutes, seconds);
}

std::optional<DATE> readCalendarDate(std::string_view text) {
    int year = 0;
    int month = 0;
    int day = 0;
    if (!readDigits(text, 4, year) || !readChar(text, '-') || !readDigits(text, 2, month) ||
        !readChar(text, '-') || !readDigits(text, 2, day))
        return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month(month),
                                          std::chrono::day(day)};
    // Rejects a month or day out of range, such as 2023-02-30, before it reaches encodeDate.
    if (!ymd.ok())
        return std::nullopt;
    const DATE date = encodeDate(year, unsigned(month), unsigned(day));
    if (text.empty())
        return date;
    // After a date, only a space or "T" followed by a full time is accepted.
    if (text.front() != ' ' && text.front() != 'T')
        return std::nullopt;
    text.remove_prefix(1);
    const auto time = readTime(text);
    if (!time)
        return std::nullopt;
    // The time adds its fraction of a day, e.g. 2000-01-01 12:00 gives 36526 + 0.5 = 36526.5.
    return date + *time;
}

}  // namespace

// The +7 keeps C++'s negative remainder positive: day -1 gives (-1+7+5)%7+1 = 5, a Friday, and day
// 0 gives 6, a Saturday.
int DecodedDate::weekDay() const {
    // Day 0 was a Saturday.
    return int(((day % 7) + 7 + 5) % 7) + 1;
}

DecodedDate decodeDate(DATE date) {
    if (!std::isfinite(date))
        return {};
    // Clamping first keeps the millisecond count far inside the range of long long.
    const double clamped = std::fmax(-kLimitDays, std::fmin(kLimitDays, date));
    // Works on the magnitude and restores the sign after, so the day truncates toward zero: -1.25
    // gives 108000000 ms, day -1 with 21600000 ms (06:00), not day -2.
    const long long total = std::llround(std::fabs(clamped) * double(kMsPerDay));
    DecodedDate decoded;
    decoded.day = total / kMsPerDay;
    decoded.msOfDay = int(total % kMsPerDay);
    if (clamped < 0)
        decoded.day = -decoded.day;
    return decoded;
}

DATE encodeDate(int year, unsigned month, unsigned day) {
    const std::chrono::sys_days days =
        std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day};
    return DATE((days - kEpoch).count());
}

DATE encodeTime(int hours, int minutes, int seconds) {
    return ((hours * 60.0 + minutes) * 60.0 + seconds) / 86400.0;
}

std::optional<DATE> parseDate(std::string_view text) {
    if (auto date = readCalendarDate(text))
        return date;
    if (auto time = readTime(text))
        return time;
    double number = 0;
    // The number must fill the whole text, so "12abc" fails, as does an empty text.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() ||
        !std::isfinite(number) || std::fabs(number) > kLimitDays)
        return std::nullopt;
    return number;
}

std::string formatDate(DATE date) {
    const DecodedDate decoded = decodeDate(date);
    // Only the day number sets the date, and the time of day is the magnitude's fraction: -1.25
    // prints as 1899-12-29 06:00:00.
    const std::chrono::year_month_day ymd{kEpoch + std::chrono::days(decoded.day)};
    const int seconds = decoded.secondsOfDay();
    // Forty bytes leave room for the negative and five-digit years the clamp allows.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

}  // namespace zk::com

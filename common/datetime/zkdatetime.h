#pragma once

#include <QDateTime>
#include <QMetaType>

namespace zk {

// A point in club time counted in days since 1899-12-30, the fraction being the time of day.
// The tariff arithmetic is written in these units, so it stays a plain double.
struct TDateTime {
    double value = 0.0;

    static constexpr double kSecond = 1.0 / 86400.0;
    static constexpr double kMinute = 1.0 / 1440.0;

    static TDateTime encode(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0, int msec = 0);
    static TDateTime fromQDateTime(const QDateTime& dateTime);
    QDateTime toQDateTime() const;

    // Day of the week with Monday = 1 ... Sunday = 7.
    int dayOfWeek() const;
    TDateTime dateOnly() const;
    // Cut to the whole second, as the database keeps moments: what the desk prices from a start
    // is then what the database prices from it.
    TDateTime wholeSecond() const;
    double timeOfDay() const;  // fraction of a day in [0, 1)

    friend bool operator==(TDateTime a, TDateTime b) { return a.value == b.value; }
    friend auto operator<=>(TDateTime a, TDateTime b) { return a.value <=> b.value; }
    friend TDateTime operator+(TDateTime a, double days) { return {a.value + days}; }
    friend TDateTime operator-(TDateTime a, double days) { return {a.value - days}; }
    friend double operator-(TDateTime a, TDateTime b) { return a.value - b.value; }
};

}  // namespace zk

Q_DECLARE_METATYPE(zk::TDateTime)

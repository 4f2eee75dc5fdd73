#include "datetime/zkdatetime.h"

#include <cmath>

namespace zk {
namespace {

// A function, not a global: values of this type are also built during static initialisation.
QDate epoch() {
    static const QDate day(1899, 12, 30);
    return day;
}
constexpr qint64 kMsecPerDay = 86400000;

}  // namespace

TDateTime TDateTime::encode(int year, int month, int day, int hour, int minute, int second,
                            int msec) {
    const qint64 days = epoch().daysTo(QDate(year, month, day));
    const qint64 ms = ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    return {double(days) + double(ms) / kMsecPerDay};
}

TDateTime TDateTime::fromQDateTime(const QDateTime& dateTime) {
    const QTime t = dateTime.time();
    const QDate d = dateTime.date();
    return encode(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

QDateTime TDateTime::toQDateTime() const {
    // Round to the millisecond so that a value built from whole seconds reads back exactly.
    const qint64 totalMs = qint64(std::llround(value * kMsecPerDay));
    qint64 days = totalMs / kMsecPerDay;
    qint64 ms = totalMs % kMsecPerDay;
    if (ms < 0) {
        ms += kMsecPerDay;
        --days;
    }
    return QDateTime(epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

int TDateTime::dayOfWeek() const {
    return toQDateTime().date().dayOfWeek();
}

TDateTime TDateTime::dateOnly() const {
    return {double(epoch().daysTo(toQDateTime().date()))};
}

TDateTime TDateTime::wholeSecond() const {
    const QDateTime t = toQDateTime();
    return fromQDateTime(t.addMSecs(-t.time().msec()));
}

double TDateTime::timeOfDay() const {
    return *this - dateOnly();
}

}  // namespace zk

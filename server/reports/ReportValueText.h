#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace zk {

// How a column's values read in the report, by the column's type.
enum class ValueKind {
    Integer,    // as the database writes it
    Decimal,    // fixed point, two decimals, "." as the decimal point
    Boolean,    // 1 or 0
    Text,       // unchanged
    TimeStamp,  // the short date and the long time, the time left out at midnight
    Other,      // empty
};

ValueKind valueKindOfType(unsigned int typeOid);

// Numeric text of the database rounded half away from zero to two decimals ("-1.005" gives
// "-1.01"); empty for what is no finite number.
QByteArray twoDecimals(QByteArrayView numericText);

// Dates and times as the desk's locale writes them: its short date and its long time, without
// the time zone, which the club's times do not have.
class ReportDateTimeFormat {
public:
    explicit ReportDateTimeFormat(const QLocale& locale);
    QString dateText(QDate date) const;
    QString timeText(QTime time) const;
    // A time stamp as the database writes it ("2031-03-01 10:00:00"); empty when it is none.
    QString timeStampText(QByteArrayView databaseText) const;

private:
    QLocale locale_;
    QString dateFormat_;
    QString timeFormat_;
};

}  // namespace zk

/*
 * Turns one page-log line into a PageLogLine, or refuses it with a reason. parsePageLogLine
 * matches the whole line against one anchored pattern, checks the job number, and hands the
 * bracketed text to logTime. logTime reads the day, month name, year, clock and UTC offset into a
 * QDateTime with a fixed offset. refuse yields no value and writes the reason only when the caller
 * gave a place for it.
 */
#include "zkprintfeed/PageLogLine.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace zk {

namespace {

// A null `why` is allowed: the line is still refused, just without a reason.
std::optional<PageLogLine> refuse(QString* why, const char* reason) {
    if (why) {
        *why = QString::fromLatin1(reason);
    }
    return std::nullopt;
}

// "[13/Dec/2026:19:21:05 +0100]", the common log format's time.
QDateTime logTime(const QString& text) {
    static const QRegularExpression format(QStringLiteral(
        R"(^(\d{2})/([A-Z][a-z]{2})/(\d{4}):(\d{2}):(\d{2}):(\d{2}) ([+-])(\d{2})(\d{2})$)"));
    const QRegularExpressionMatch m = format.match(text);
    if (!m.hasMatch()) {
        return {};
    }
    static const QStringList months = {
        QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
        QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
        QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    // indexOf gives -1 for a name the pattern lets through but the list lacks, such as "Foo", so
    // month becomes 0 and is refused below; "Dec" gives 11 + 1 = 12.
    const int month = int(months.indexOf(m.captured(2))) + 1;
    const QDate date(m.captured(3).toInt(), month, m.captured(1).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // QDate refuses impossible days too, so "31/Feb" or a 25th hour fails here although the
    // pattern took it.
    if (month == 0 || !date.isValid() || !time.isValid()) {
        return {};
    }
    // The offset in seconds: "+0130" gives (1 * 60 + 30) * 60 = 5400, and "-0130" becomes -5400
    // below.
    const int offset = (m.captured(8).toInt() * 60 + m.captured(9).toInt()) * 60;
    return QDateTime(date, time, QTimeZone(m.captured(7) == u'-' ? -offset : offset));
}

}  // namespace

std::optional<PageLogLine> parsePageLogLine(const QString& line, QString* why) {
    // One blank between fields, as the print server writes them; the date-time holds one too.
    static const QRegularExpression format(QStringLiteral(
        R"(^([^\s\[\]]+) ([0-9]{1,9}) (total|[0-9]{1,9}) ([0-9]{1,9}) \[([^\]]*)\] (\S+)(?: (.*))?$)"));
    // Each count field has at most nine digits, so toInt cannot overflow. The job-name group is
    // optional, so a line ending right after the printer gives an empty jobName.
    const QRegularExpressionMatch m = format.match(line);
    if (!m.hasMatch()) {
        return refuse(why, "not in the page-log format");
    }
    PageLogLine entry;
    entry.host = m.captured(1);
    entry.job = m.captured(2).toInt();
    // "0" fits the pattern but is no job; any other value here is 1 to 999999999.
    if (entry.job < 1) {
        return refuse(why, "no job number");
    }
    entry.page = m.captured(3);
    // Copies are not checked, so 0 is kept as it stands.
    entry.copies = m.captured(4).toInt();
    entry.moment = logTime(m.captured(5));
    if (!entry.moment.isValid()) {
        return refuse(why, "no valid date-time");
    }
    entry.printer = m.captured(6);
    entry.jobName = m.captured(7);
    return entry;
}

}  // namespace zk

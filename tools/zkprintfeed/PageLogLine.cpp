#include "zkprintfeed/PageLogLine.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace zk {

namespace {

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
    const int month = int(months.indexOf(m.captured(2))) + 1;
    const QDate date(m.captured(3).toInt(), month, m.captured(1).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (month == 0 || !date.isValid() || !time.isValid()) {
        return {};
    }
    const int offset = (m.captured(8).toInt() * 60 + m.captured(9).toInt()) * 60;
    return QDateTime(date, time, QTimeZone(m.captured(7) == u'-' ? -offset : offset));
}

bool isCount(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    return digits.match(text).hasMatch();
}

}  // namespace

std::optional<PageLogLine> parsePageLogLine(const QString& line, QString* why) {
    const qsizetype open = line.indexOf(u'[');
    const qsizetype close = open < 0 ? -1 : line.indexOf(u']', open);
    if (close < 0) {
        return refuse(why, "no [date-time]");
    }
    const QStringList head = line.left(open).split(u' ', Qt::SkipEmptyParts);
    const QStringList tail = line.mid(close + 1).split(u' ', Qt::SkipEmptyParts);
    if (head.size() < 3 || tail.size() < 7) {
        return refuse(why, "too few fields");
    }
    PageLogLine entry;
    entry.printer = head.first();
    entry.user = head.mid(1, head.size() - 2).join(u' ');
    if (!isCount(head.last()) || head.last().toInt() < 1) {
        return refuse(why, "no job number");
    }
    entry.job = head.last().toInt();
    entry.moment = logTime(line.mid(open + 1, close - open - 1));
    if (!entry.moment.isValid()) {
        return refuse(why, "no valid date-time");
    }
    entry.page = tail[0];
    if (entry.page != QLatin1String("total") && !isCount(entry.page)) {
        return refuse(why, "no page number");
    }
    if (!isCount(tail[1])) {
        return refuse(why, "no count of copies");
    }
    entry.copies = tail[1].toInt();
    entry.host = tail[3];
    entry.jobName = tail.mid(4, tail.size() - 6).join(u' ');
    return entry;
}

}  // namespace zk

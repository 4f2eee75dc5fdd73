// Reading the print server's page log, line by line.
#include "zkprintfeed/PageLogLine.h"

#include <QtTest>

using namespace zk;

// Each private slot ending in _data builds a table of named rows, and the slot of the same name
// without it reads the row's columns through QFETCH and QTEST. A column's name and type must
// therefore match in both slots.
class TestPageLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readLines_data();
    void readLines();
    void refusedLines_data();
    void refusedLines();
};

// The columns follow a page-log line from left to right: host, job, page, copies, the bracketed
// date-time, the printer, and then the rest of the line as the job name. The moment is expected as
// ISO text in UTC.
void TestPageLog::readLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("job");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("jobName");
    QTest::newRow("page line") << QStringLiteral(
                                      "10.0.0.5 12 3 2 [13/Dec/2026:19:21:05 +0000] Laser a.pdf")
                               << "10.0.0.5" << 12 << "3" << 2 << "2026-12-13T19:21:05Z"
                               << "Laser"
                               << "a.pdf";
    // Worked offset: 00:00:59 at -0130 is 01:30:59 UTC, so the expected moment is later by the
    // offset. The double blank in the job name survives, so the name is the raw rest of the line
    // and is not split on blanks.
    QTest::newRow("total with an offset")
        << QStringLiteral(
               "pc7.club 7 total 11 [01/Jan/2027:00:00:59 -0130] Hall_Printer My  Holiday Photos")
        << "pc7.club" << 7 << "total" << 11 << "2027-01-01T01:30:59Z"
        << "Hall_Printer"
        << "My  Holiday Photos";
    // With nothing after the printer, the job name is empty and the line is still read. Compare
    // "cut short" in refusedLines_data, where the printer is missing too and the line is refused.
    QTest::newRow("no name") << QStringLiteral("h 1 total 1 [13/Dec/2026:19:21:05 +0000] P") << "h"
                             << 1 << "total" << 1 << "2026-12-13T19:21:05Z"
                             << "P"
                             << "";
    // What a customer can set reaches only the name: blanks, brackets, addresses and what looks
    // like a whole second line stay in it.
    QTest::newRow("name imitating a line")
        << QStringLiteral(
               "10.0.0.5 9 total 1 [13/Dec/2026:19:21:05 +0000] Laser x ] 10.0.0.12 "
               "99 total 50 [13/Dec/2026:19:21:05 +0000] Laser y")
        << "10.0.0.5" << 9 << "total" << 1 << "2026-12-13T19:21:05Z"
        << "Laser"
        << "x ] 10.0.0.12 99 total 50 [13/Dec/2026:19:21:05 +0000] Laser y";
    // Only the first bracketed date-time, the one after the copies, is read as the moment. A
    // bracket that opens the job name stays as text.
    QTest::newRow("name with brackets first")
        << QStringLiteral(
               "10.0.0.5 9 1 1 [13/Dec/2026:19:21:05 +0000] Laser [01/Jan/2020:00:00:00 "
               "+0000]")
        << "10.0.0.5" << 9 << "1" << 1 << "2026-12-13T19:21:05Z"
        << "Laser"
        << "[01/Jan/2020:00:00:00 +0000]";
}

// When parsing fails, the reason is written into why, so QVERIFY2 prints it. got is dereferenced
// only after that check.
void TestPageLog::readLines() {
    QFETCH(QString, line);
    QString why;
    const std::optional<PageLogLine> got = parsePageLogLine(line, &why);
    QVERIFY2(got, qPrintable(why));
    QTEST(got->host, "host");
    QTEST(got->job, "job");
    QTEST(got->page, "page");
    QTEST(got->copies, "copies");
    // The moment is turned to UTC before it is compared, so the offset written in the line drops
    // out, and ISODate gives a trailing Z for UTC.
    QTEST(got->moment.toUTC().toString(Qt::ISODate), "moment");
    QTEST(got->printer, "printer");
    QTEST(got->jobName, "jobName");
}

// Most broken shapes share the one generic reason. Only a job of zero and a date that cannot be
// read get reasons of their own, so those two checks run after the shape of the line has matched.
void TestPageLog::refusedLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("why");
    const char* format = "not in the page-log format";
    QTest::newRow("empty") << QString() << format;
    QTest::newRow("words") << QStringLiteral("this is no page log line") << format;
    QTest::newRow("the old order, user first")
        << QStringLiteral("Laser alice 12 [13/Dec/2026:19:21:05 +0000] 3 2 - 10.0.0.5 a.pdf m s")
        << format;
    QTest::newRow("cut short") << QStringLiteral("h 1 total 1 [13/Dec/2026:19:21:05 +0000]")
                               << format;
    // Fields are separated by exactly one blank: a second blank before the job already breaks the
    // shape.
    QTest::newRow("two blanks") << QStringLiteral("h  1 total 1 [13/Dec/2026:19:21:05 +0000] P")
                                << format;
    QTest::newRow("host with a bracket")
        << QStringLiteral("h[ 1 total 1 [13/Dec/2026:19:21:05 +0000] P") << format;
    QTest::newRow("job not a number")
        << QStringLiteral("h x1 total 1 [13/Dec/2026:19:21:05 +0000] P") << format;
    QTest::newRow("job zero") << QStringLiteral("h 0 total 1 [13/Dec/2026:19:21:05 +0000] P")
                              << "no job number";
    QTest::newRow("no such day") << QStringLiteral("h 1 1 1 [31/Feb/2026:19:21:05 +0000] P")
                                 << "no valid date-time";
    QTest::newRow("month in another language")
        << QStringLiteral("h 1 1 1 [13/Dez/2026:19:21:05 +0000] P") << "no valid date-time";
    QTest::newRow("page is a word")
        << QStringLiteral("h 1 all 1 [13/Dec/2026:19:21:05 +0000] P") << format;
    QTest::newRow("negative copies")
        << QStringLiteral("h 1 1 -1 [13/Dec/2026:19:21:05 +0000] P") << format;
    // 99999999999 is larger than an int can hold. It is refused as a format error and does not
    // wrap around.
    QTest::newRow("copies beyond an integer")
        << QStringLiteral("h 1 1 99999999999 [13/Dec/2026:19:21:05 +0000] P") << format;
}

// Both the empty result and the exact reason text are checked, so rewording a refusal message
// changes what this test expects.
void TestPageLog::refusedLines() {
    QFETCH(QString, line);
    QString why;
    QVERIFY(!parsePageLogLine(line, &why));
    QTEST(why, "why");
}

QTEST_GUILESS_MAIN(TestPageLog)
#include "tst_pagelog.moc"

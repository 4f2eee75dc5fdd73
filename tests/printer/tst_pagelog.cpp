// Reading the print server's page log, line by line.
#include "zkprintfeed/PageLogLine.h"

#include <QtTest>

using namespace zk;

class TestPageLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readLines_data();
    void readLines();
    void refusedLines_data();
    void refusedLines();
};

void TestPageLog::readLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("job");
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("jobName");
    QTest::newRow("page line")
        << QStringLiteral(
               "Laser alice 12 [13/Dec/2026:19:21:05 +0000] 3 2 - 10.0.0.5 a.pdf "
               "iso_a4_210x297mm one-sided")
        << "Laser"
        << "alice" << 12 << "2026-12-13T19:21:05Z"
        << "3" << 2 << "10.0.0.5"
        << "a.pdf";
    QTest::newRow("total with offset, blanks in user and name")
        << QStringLiteral(
               "Hall_Printer John Smith 7 [01/Jan/2027:00:00:59 -0130] total 11 acme-1 "
               "pc7.club My  Holiday Photos na_letter_8.5x11in two-sided-long-edge")
        << "Hall_Printer"
        << "John Smith" << 7 << "2027-01-01T01:30:59Z"
        << "total" << 11 << "pc7.club"
        << "My Holiday Photos";
    QTest::newRow("missing attributes are dashes")
        << QStringLiteral("P u 1 [13/Dec/2026:19:21:05 +0000] total 1 - - - - -") << "P"
        << "u" << 1 << "2026-12-13T19:21:05Z"
        << "total" << 1 << "-"
        << "-";
}

void TestPageLog::readLines() {
    QFETCH(QString, line);
    QString why;
    const std::optional<PageLogLine> got = parsePageLogLine(line, &why);
    QVERIFY2(got, qPrintable(why));
    QTEST(got->printer, "printer");
    QTEST(got->user, "user");
    QTEST(got->job, "job");
    QTEST(got->moment.toUTC().toString(Qt::ISODate), "moment");
    QTEST(got->page, "page");
    QTEST(got->copies, "copies");
    QTEST(got->host, "host");
    QTEST(got->jobName, "jobName");
}

void TestPageLog::refusedLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("why");
    QTest::newRow("empty") << QString() << "no [date-time]";
    QTest::newRow("words") << QStringLiteral("this is no page log line") << "no [date-time]";
    QTest::newRow("cut short") << QStringLiteral("P u 1 [13/Dec/2026:19:21:05 +0000] 1 1 -")
                               << "too few fields";
    QTest::newRow("no user") << QStringLiteral("P 1 [13/Dec/2026:19:21:05 +0000] 1 1 - h j m s")
                             << "too few fields";
    QTest::newRow("job not a number")
        << QStringLiteral("P u x1 [13/Dec/2026:19:21:05 +0000] 1 1 - h j m s") << "no job number";
    QTest::newRow("job zero") << QStringLiteral("P u 0 [13/Dec/2026:19:21:05 +0000] 1 1 - h j m s")
                              << "no job number";
    QTest::newRow("no such day") << QStringLiteral(
                                        "P u 1 [31/Feb/2026:19:21:05 +0000] 1 1 - h j m s")
                                 << "no valid date-time";
    QTest::newRow("month in another language")
        << QStringLiteral("P u 1 [13/Dez/2026:19:21:05 +0000] 1 1 - h j m s")
        << "no valid date-time";
    QTest::newRow("page is a word")
        << QStringLiteral("P u 1 [13/Dec/2026:19:21:05 +0000] all 1 - h j m s") << "no page number";
    QTest::newRow("negative copies")
        << QStringLiteral("P u 1 [13/Dec/2026:19:21:05 +0000] 1 -1 - h j m s")
        << "no count of copies";
    QTest::newRow("copies beyond an integer")
        << QStringLiteral("P u 1 [13/Dec/2026:19:21:05 +0000] 1 99999999999 - h j m s")
        << "no count of copies";
}

void TestPageLog::refusedLines() {
    QFETCH(QString, line);
    QString why;
    QVERIFY(!parsePageLogLine(line, &why));
    QTEST(why, "why");
}

QTEST_GUILESS_MAIN(TestPageLog)
#include "tst_pagelog.moc"

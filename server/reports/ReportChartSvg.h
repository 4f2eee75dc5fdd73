#pragma once

#include "reports/ReportChartData.h"

#include <QByteArray>
#include <QString>

namespace zk {

// The words of the pictures, in the desk's language.
struct ReportChartTexts {
    QString occupancy;   // the grid's title
    QString money;       // the money picture's title
    QString computers;   // the per-computer picture's title
    QString operators;   // the per-operator picture's title
    QString time;        // guests' cash for time
    QString goods;       // goods and services
    QString accounts;    // paid onto accounts, less paid back
    QString hoursInUse;  // the busy hours' heading
    QString cash;        // cash taken
    QString outside;     // money outside the tariff
    QString earlyStop;   // money given back at early stops
    QString owed;        // post-paid costs owed
    QString correction;  // corrections of accounts
    QString none;        // a picture with nothing to show

    // The texts of the language the desk speaks now.
    static ReportChartTexts translated();
};

// The report's pictures as one piece of HTML with inline SVG: no script, no link to anything
// outside the page, every text escaped, printable (each picture stays on one page where it
// fits). Money is written with two decimals and the currency.
QByteArray drawReportCharts(const ReportChartData& data, const ReportChartTexts& texts,
                            const QByteArray& currency);

}  // namespace zk

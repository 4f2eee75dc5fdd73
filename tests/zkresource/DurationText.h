#pragma once

// Durations and moments written as text, so that case tables read like a tariff sheet.

#include "zkresource/Bstr.h"
#include "zkresource/OleDate.h"
#include "zkresource/TarifEngine.h"

#include <QString>
#include <QStringList>
#include <QTest>

namespace zk::com::testing {

// "2026-12-15 10:00" or "10:00"; a typo fails the test rather than pricing day 0.
inline DATE at(const QString& text) {
    const auto date = parseDate(text.toStdString());
    if (!date)
        qFatal("unreadable date in a test table: %s", qPrintable(text));
    return *date;
}

// "dayStart start dayEnd end cost packet priority descr", for example
// "2 08:00 2 20:00 60 0 0 day".
inline Duration duration(const QString& text) {
    const QStringList f = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.size() != 8)
        qFatal("a duration needs eight fields: %s", qPrintable(text));
    Duration d;
    d.dayStart = f[0].toInt();
    d.start = at(f[1]);
    d.dayEnd = f[2].toInt();
    d.end = at(f[3]);
    d.cost = f[4].toFloat();
    d.isAllDurationCost = f[5].toInt();
    d.priority = f[6].toInt();
    d.descr = f[7].toStdU16String();
    return d;
}

// Durations separated by ";".
inline TarifEngine engineOf(const QString& durations) {
    TarifEngine engine;
    for (const QString& text : durations.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (engine.addDuration(duration(text.trimmed())) != TarifEngine::AddResult::Added)
            qFatal("the engine refused a duration of a test table: %s", qPrintable(text));
    }
    return engine;
}

}  // namespace zk::com::testing

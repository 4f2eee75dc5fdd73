#pragma once

#include <QStringList>
#include <QVector>

namespace zk {

class Gateway;

// One known way to convert a club database from one version to the next: statements run in
// order on the logon's connection.
struct ConversionStep {
    QString from;
    QString to;
    QStringList statements;
};

const QVector<ConversionStep>& conversionSteps();
// The step that converts `found` straight to `target`, if there is one.
const ConversionStep* findConversion(const QString& found, const QString& target);
// Runs the statements in order; the first failing one throws and the rest are not run.
void runConversion(Gateway& gateway, const ConversionStep& step);

}  // namespace zk

#pragma once

#include <QString>
#include <QVector>

namespace zk {

// One hardware item of a computer.
struct THardware {
    QString name;
    QString value;
};

// A report as the club client writes it: "CPU=Celeron 1700;HDD=ST340016A;". Every item ends
// with ";" (text after the last one is dropped); an item's name is the text before its first
// "=" (empty when it has none) and its value the rest. Whatever follows an item is kept to 5000
// characters, and so is a value; the first 64 items are read.
QVector<THardware> parseHardwareReport(const QString& report);

}  // namespace zk

#pragma once

#include <QString>
#include <QVector>

namespace zk {

// One hardware item of a computer, and the working mark of a comparison.
struct THardware {
    QString name;
    QString value;
    bool matched = false;
};

// A report as the club client writes it: "CPU=Celeron 1700;HDD=ST340016A;". Every item ends
// with ";" (text after the last one is dropped); an item's name is the text before its first
// "=" (empty when it has none) and its value the rest. Whatever follows an item is kept to 5000
// characters, and so is a value; the first 64 items are read.
QVector<THardware> parseHardwareReport(const QString& report);

// One difference between what is stored and what is reported.
struct HardwareChange {
    enum Kind { Replaced, Removed, Added };
    Kind kind;
    QString name;
    QString value;     // the reported value; empty for a removed item
    QString previous;  // the stored value; empty for an added item

    bool operator==(const HardwareChange&) const = default;
};

// The differences in the order they are recorded: replaced items, then removed ones (those with
// a value), then added ones. Equal name and value match once, in the order of both lists; an
// unmatched stored item and an unmatched reported one of the same name make a replacement.
QVector<HardwareChange> compareHardware(QVector<THardware> stored, QVector<THardware> reported);

}  // namespace zk

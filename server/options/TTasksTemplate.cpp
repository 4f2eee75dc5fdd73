/*
 * Keeps the ordered name list, with add as the single check against empty and duplicate names for
 * both parse and direct edits.
 */
#include "options/TTasksTemplate.h"

namespace zk {

void TTasksTemplate::parse(const QString& stored) {
    names_.clear();
    // Example: "hl.exe//a.exe/hl.exe" gives [hl.exe, a.exe]. The names compare with letter case,
    // so "HL.EXE" would be kept separately.
    for (const QString& name : stored.split(u'/', Qt::SkipEmptyParts)) {
        add(name);
    }
}

bool TTasksTemplate::add(const QString& name) {
    if (name.isEmpty() || names_.contains(name)) {
        return false;
    }
    names_.append(name);
    return true;
}

bool TTasksTemplate::remove(const QString& name) {
    // removeOne is enough, because add never stores a name twice.
    return names_.removeOne(name);
}

}  // namespace zk

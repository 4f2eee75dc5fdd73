#pragma once

class QTreeWidget;
class QWidget;

namespace zk {

// A read-only list in report style whose rows are chosen whole, named after its component name.
QTreeWidget* reportList(QWidget* parent, const char* name, int columns);
// The index of the chosen row, -1 when none is chosen.
int selectedRowOf(const QTreeWidget* list);

}  // namespace zk

#pragma once

class QTreeWidget;
class QWidget;

namespace zk {

// A read-only list in report style whose rows are chosen whole, named after its component name.
QTreeWidget* reportList(QWidget* parent, const char* name, int columns);
// The index of the chosen row, -1 when none is chosen.
int selectedRowOf(const QTreeWidget* list);
// Chooses the row, as a click does, so that its fields show it; nothing for -1.
void chooseRowOf(QTreeWidget* list, int row);
// The row of the item with this id, as a list shows them in order; -1 when none has it.
template <class Items>
int rowOfId(const Items& items, int id) {
    for (int r = 0; r < int(items.size()); ++r) {
        if (items[r].id == id) {
            return r;
        }
    }
    return -1;
}

}  // namespace zk

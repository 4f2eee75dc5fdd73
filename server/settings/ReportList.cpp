/*
 * Builds read-only, flat tree lists chosen by whole rows, and converts between a top-level row
 * index and the list's selection so callers work with row numbers only.
 */
#include "settings/ReportList.h"

#include "lang/DialogParts.h"

#include <QTreeWidget>

namespace zk {

QTreeWidget* reportList(QWidget* parent, const char* name, int columns) {
    auto* list = named(new QTreeWidget(parent), name);
    list->setRootIsDecorated(false);
    list->setColumnCount(columns);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

int selectedRowOf(const QTreeWidget* list) {
    const QList<QTreeWidgetItem*> chosen = list->selectedItems();
    // Only the first selected item counts; it is mapped back to its top-level position.
    return chosen.isEmpty() ? -1 : list->indexOfTopLevelItem(chosen.first());
}

void chooseRowOf(QTreeWidget* list, int row) {
    if (QTreeWidgetItem* item = list->topLevelItem(row)) {
        list->setCurrentItem(item);
        // setCurrentItem does not emit itemClicked, so the signal is emitted by hand and handlers
        // wired to clicks fill their fields as for a real click.
        Q_EMIT list->itemClicked(item, 0);
    }
}

}  // namespace zk

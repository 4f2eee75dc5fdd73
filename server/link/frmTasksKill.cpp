/*
 * Builds a dialog with two lists: the processes a club computer reported, and the club's kill
 * template. Arrow buttons move names between the lists through TaskKilling. setTasks fills the
 * process list and refreshes the template list. The template list is rebuilt from
 * killing_.templateNames() after every change instead of being edited in place. Closing with
 * Accepted means the selected processes are to be killed, and the caller reads them through
 * selectedTasks. Closing with KillTemplate means the template is to be killed.
 */
#include "link/frmTasksKill.h"

#include "core/Messenger.h"
#include "core/OpenHelp.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"
#include "link/TaskKilling.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace zk {
TformTasksKill::TformTasksKill(TaskKilling& killing, Messenger& messenger, QWidget* parent)
    : QDialog(parent),
      killing_(killing),
      lvTasks_(new QListWidget(this)),
      lbTasksTemplate_(new QListWidget(this)) {
    setObjectName(QStringLiteral("formTasksKill"));
    lvTasks_->setObjectName(QStringLiteral("lvTasks"));
    // With extended selection, Shift and Ctrl pick several processes at once; both the add button
    // and selectedTasks walk that selection.
    lvTasks_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sorting reorders the reported names, so the list no longer follows the order of the reported
    // text.
    lvTasks_->setSortingEnabled(true);
    lbTasksTemplate_->setObjectName(QStringLiteral("lbTasksTemplate"));
    lbTasksTemplate_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* add = named<QPushButton>(this, "butAddToTemplate", QStringLiteral(">>"));
    auto* remove = named<QPushButton>(this, "butRemoveFromTemplate", QStringLiteral("<<"));
    auto* killSelected = named<QPushButton>(this, "butKillSelTasks",
                                            Translate(QStringLiteral("butKillSelectedProcesses")));
    auto* killSet =
        named<QPushButton>(this, "butKillSet", Translate(QStringLiteral("mnuKillTask")));
    auto* help = named<QPushButton>(this, "butHelp", Translate(QStringLiteral("subHelp")));
    // As the default button, it fires on Enter, so pressing Enter kills the selected processes.
    killSelected->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(Translate(QStringLiteral("lblTasksList")), this), 0, 0);
    grid->addWidget(new QLabel(Translate(QStringLiteral("lblTaskTemplate")), this), 0, 2);
    // Both lists span rows 1 to 3, which leaves the two arrow buttons stacked between them in
    // column 1.
    grid->addWidget(lvTasks_, 1, 0, 3, 1);
    grid->addWidget(add, 1, 1);
    grid->addWidget(remove, 2, 1);
    grid->addWidget(lbTasksTemplate_, 1, 2, 3, 1);
    grid->addWidget(killSelected, 4, 0);
    grid->addWidget(killSet, 4, 2);
    grid->addWidget(help, 5, 2);

    connect(add, &QPushButton::clicked, this, [this] {
        for (QListWidgetItem* item : lvTasks_->selectedItems()) {
            killing_.addToTemplate(item->text());
        }
        // The right list is refilled from killing_ and not from the selection, so it shows only
        // what the template holds after the calls.
        showTemplate();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        for (QListWidgetItem* item : lbTasksTemplate_->selectedItems()) {
            killing_.removeFromTemplate(item->text());
        }
        showTemplate();
    });
    connect(killSelected, &QPushButton::clicked, this, &QDialog::accept);
    // The result 2 differs from Accepted (1) and Rejected (0), so the caller can tell the two kill
    // buttons apart.
    connect(killSet, &QPushButton::clicked, this, [this] { done(KillTemplate); });
    // The lambda holds messenger by reference and runs on later clicks, so the Messenger must
    // outlive this dialog.
    connect(help, &QPushButton::clicked, this, [&messenger] {
        OpenHelp(messenger, QStringLiteral("/html/operator_actions_killtask.html"));
    });
}

// Replaces the process list on each call. It also refreshes the template view, because this window
// is reused and the template may have changed since it was last shown.
void TformTasksKill::setTasks(const QString& computerName, const QString& list) {
    setWindowTitle(Translate(QStringLiteral("Computer")) + u' ' + computerName);
    lvTasks_->clear();
    lvTasks_->addItems(TaskKilling::taskNames(list));
    showTemplate();
}

void TformTasksKill::showTemplate() {
    lbTasksTemplate_->clear();
    lbTasksTemplate_->addItems(killing_.templateNames());
}

QStringList TformTasksKill::selectedTasks() const {
    QStringList names;
    // Walks every row and tests isSelected, so the names come back in the sorted display order.
    // The result is empty when nothing is selected.
    for (int i = 0; i < lvTasks_->count(); ++i) {
        if (lvTasks_->item(i)->isSelected()) {
            names << lvTasks_->item(i)->text();
        }
    }
    return names;
}

}  // namespace zk

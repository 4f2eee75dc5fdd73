/*
 * Lists guarded functions with a "+" under each group allowed to use it, and edits the chosen
 * function's permissions through three check boxes. Selecting a row fills the boxes and the
 * description through chooseRow. A user click on a box goes to store, which writes all three ticks
 * for that row and redraws the list. When the write is refused, store refills the boxes from the
 * stored state instead. filling_ marks the page's own updates so they are not written back.
 */
#include "settings/frameRights.h"

#include "core/ChangeFollower.h"
#include "core/ShownWrite.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"
#include "settings/ReportList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace zk {
namespace {

// Gives "+" for an allowed group and an empty cell otherwise.
QString mark(bool allowed) {
    return allowed ? QStringLiteral("+") : QString();
}

}  // namespace

TframRights::TframRights(ZKServerCore& core, QWidget* parent)
    : SettingsPage(kRightsPage, parent),
      core_(core),
      model_(core.gateway()),
      lvRights_(reportList(this, "lvRights", 4)),
      lblDescription_(named(new QLabel(this), "lblDescription")),
      memoInfoFunction_(named(new QPlainTextEdit(this), "memoInfoFunction")),
      cbOperators_(named(new QCheckBox(QStringLiteral("Staff"), this), "cbOperators")),
      cbAdmins_(named(new QCheckBox(QStringLiteral("Tech"), this), "cbAdmins")),
      cbBosses_(named(new QCheckBox(QStringLiteral("Management"), this), "cbBosses")) {
    setObjectName(QStringLiteral("TframRights"));
    // Column 3 holds the Management marks and is hidden, and the Management box can't be ticked.
    // chooseRow enables only the other two boxes.
    lvRights_->setColumnHidden(3, true);
    memoInfoFunction_->setReadOnly(true);
    cbBosses_->setEnabled(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(lvRights_, 0, 0, 1, 3);
    grid->addWidget(lblDescription_, 1, 0, 1, 3);
    grid->addWidget(memoInfoFunction_, 2, 0, 1, 3);
    grid->addWidget(cbOperators_, 3, 0);
    grid->addWidget(cbAdmins_, 3, 1);
    grid->addWidget(cbBosses_, 3, 2);
    grid->setRowStretch(0, 3);
    grid->setRowStretch(2, 1);
    // Selection changes made by showList also reach chooseRow, so the boxes follow the row
    // restored after a redraw.
    connect(lvRights_, &QTreeWidget::itemSelectionChanged, this, &TframRights::chooseRow);
    for (QCheckBox* box : {cbOperators_, cbAdmins_, cbBosses_}) {
        connect(box, &QCheckBox::clicked, this, &TframRights::store);
    }
}

QStringList TframRights::shownParts() const {
    return {QLatin1String(changed::kRights)};
}

void TframRights::refresh() {
    lvRights_->setHeaderLabels({Translate(QStringLiteral("Function")), QStringLiteral("Staff"),
                                QStringLiteral("Tech"), QStringLiteral("Management")});
    lblDescription_->setText(Translate(QStringLiteral("Description")));
    core_.guarded([this] { model_.reread(); });
    showList();
}

void TframRights::showList() {
    filling_ = true;
    // The chosen index is read before the clear and chosen again by position. If the list got
    // shorter and that index is gone, the boxes are unticked instead.
    const int selected = selectedRow();
    lvRights_->clear();
    for (const RightsPageModel::Right& r : model_.rights()) {
        new QTreeWidgetItem(lvRights_,
                            {r.displayName, mark(r.operators), mark(r.admins), mark(r.bosses)});
    }
    if (selected < 0 || selected >= lvRights_->topLevelItemCount()) {
        for (QCheckBox* box : {cbOperators_, cbAdmins_, cbBosses_}) {
            box->setChecked(false);
        }
    } else {
        lvRights_->setCurrentItem(lvRights_->topLevelItem(selected));
    }
    filling_ = false;
}

int TframRights::selectedRow() const {
    return selectedRowOf(lvRights_);
}

void TframRights::chooseRow() {
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    // chooseRow can run inside showList through setCurrentItem. Restoring the earlier value,
    // instead of clearing it, keeps filling_ set until showList ends.
    const bool wasFilling = filling_;
    filling_ = true;
    const RightsPageModel::Right& r = model_.rights()[row];
    cbOperators_->setChecked(r.operators);
    cbAdmins_->setChecked(r.admins);
    cbBosses_->setChecked(r.bosses);
    // The model decides row by row whether the Staff and Tech boxes can change.
    const bool changeable = model_.changeable(row);
    cbOperators_->setEnabled(changeable);
    cbAdmins_->setEnabled(changeable);
    memoInfoFunction_->setPlainText(r.description);
    filling_ = wasFilling;
}

void TframRights::store() {
    const int row = selectedRow();
    if (row < 0 || filling_) {
        return;
    }
    // All three boxes are sent together, so a click on one box writes the row's whole state as
    // shown.
    const auto store = [this, row] {
        model_.store(row, cbOperators_->isChecked(), cbAdmins_->isChecked(),
                     cbBosses_->isChecked());
    };
    if (writeAsShown(core_, store, [this] { refresh(); })) {
        showList();
    } else {
        chooseRow();  // the boxes show again what is stored
    }
}

}  // namespace zk

/*
 * Lists club options as a two-column table of read-only names and editable values, with the chosen
 * option's help text below. refresh rereads the model from the core's options and rebuilds every
 * row. A row gets a combo box where the model offers choices, and a text cell otherwise. Edits of
 * either kind go to store, which writes through writeAsShown. filling_ keeps the page's own cell
 * writes from being taken as edits.
 */
#include "settings/frameOptions.h"

#include "core/ChangeFollower.h"
#include "core/ShownWrite.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zk {

TframOptions::TframOptions(ZKServerCore& core, QWidget* parent)
    : SettingsPage(kOptionsPage, parent),
      core_(core),
      model_(core.gateway()),
      vleOptions_(named(new QTableWidget(this), "vleOptions")),
      memoInfo_(named(new QPlainTextEdit(this), "memoInfo")) {
    setObjectName(QStringLiteral("TframOptions"));
    vleOptions_->setColumnCount(2);
    vleOptions_->verticalHeader()->hide();
    vleOptions_->setColumnWidth(0, 259);
    vleOptions_->setColumnWidth(1, 105);
    vleOptions_->horizontalHeader()->setStretchLastSection(true);
    vleOptions_->setSelectionMode(QAbstractItemView::SingleSelection);
    memoInfo_->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(vleOptions_, 3);
    layout->addWidget(memoInfo_, 1);
    // Only the new row is used. The bounds check keeps an index outside the model, such as -1 when
    // the table empties, from reaching help.
    connect(vleOptions_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < model_.rows().size()) {
            memoInfo_->setPlainText(model_.help(row));
        }
    });
    // itemChanged also fires for the page's own setItem and setText calls, and filling_ filters
    // those out. Only column 1 holds values.
    connect(vleOptions_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && item->column() == 1) {
            store(item->row(), item->text());
        }
    });
}

QStringList TframOptions::shownParts() const {
    return {QLatin1String(changed::kOptions)};
}

void TframOptions::refresh() {
    vleOptions_->setHorizontalHeaderLabels(
        {Translate(QStringLiteral("Option")), Translate(QStringLiteral("Value"))});
    filling_ = true;
    core_.guarded([this] { model_.reread(core_.options(), core_.clientOptions()); });
    vleOptions_->setRowCount(int(model_.rows().size()));
    for (int r = 0; r < model_.rows().size(); ++r) {
        const ClubOptionsPageModel::Row& row = model_.rows()[r];
        auto* name = new QTableWidgetItem(row.name);
        // Without Qt::ItemIsEditable the name cell can't be typed into.
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        vleOptions_->setItem(r, 0, name);
        const QStringList choices = model_.choices(r);
        if (choices.isEmpty()) {
            vleOptions_->setItem(r, 1, new QTableWidgetItem(row.value));
            continue;
        }
        // Removing the item leaves the combo as the cell's only content, so store finds that row's
        // value through cellWidget.
        vleOptions_->setItem(r, 1, nullptr);
        auto* pick = new QComboBox(vleOptions_);
        pick->addItems(choices);
        pick->setCurrentText(row.value);
        // textActivated fires only on a user pick, not on the setCurrentText above, so filling_ is
        // not needed here.
        connect(pick, &QComboBox::textActivated, this,
                [this, r](const QString& text) { store(r, text); });
        vleOptions_->setCellWidget(r, 1, pick);
    }
    filling_ = false;
}

// On success nothing more is done. The rest runs only on refusal: it puts the stored value back
// into whichever kind of cell the row has, under filling_, so that itemChanged does not store it
// again.
void TframOptions::store(int row, const QString& typed) {
    if (writeAsShown(
            core_, [&] { model_.store(row, typed); }, [this] { refresh(); })) {
        return;
    }
    // Refused: the cell shows again what is stored.
    const QString stored = model_.rows()[row].value;
    filling_ = true;
    if (auto* pick = qobject_cast<QComboBox*>(vleOptions_->cellWidget(row, 1))) {
        pick->setCurrentText(stored);
    } else if (QTableWidgetItem* cell = vleOptions_->item(row, 1)) {
        cell->setText(stored);
    }
    filling_ = false;
}

}  // namespace zk

/*
 * Lists the goods on sale with name, price and code, and adds, updates or removes them through a
 * name field and a price field. Each text change and row choice reruns applyOffer, which asks the
 * model which of the three buttons may act for the fields and the chosen row. The buttons pass
 * their model call to change. change takes the field texts and the chosen item's id, empties the
 * fields and writes through writeAsShown. It redraws on success, or rereads and chooses the same
 * item again when refused.
 */
#include "settings/frameSideline.h"

#include "club/SessionFigures.h"
#include "core/ChangeFollower.h"
#include "core/ShownWrite.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"
#include "settings/ReportList.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace zk {

TframSideline::TframSideline(ZKServerCore& core, QWidget* parent)
    : SettingsPage(kGoodsPage, parent),
      core_(core),
      model_(core.gateway(), core.sideline()),
      lvSideline_(reportList(this, "lvSideline", 3)),
      lblGoods_(named(new QLabel(this), "lblGoods")),
      lblPrice_(named(new QLabel(this), "lblPrice")),
      editGoods_(named(new QLineEdit(this), "editGoods")),
      editPrice_(named(new QLineEdit(this), "editPrice")),
      butAdd_(named<QPushButton>(this, "butAdd", QString())),
      butUpdate_(named<QPushButton>(this, "butUpdate", QString())),
      butDelete_(named<QPushButton>(this, "butDelete", QString())) {
    setObjectName(QStringLiteral("TframSideline"));
    // Names longer than TSideline::kNameMaxLength can't be typed.
    editGoods_->setMaxLength(TSideline::kNameMaxLength);
    auto* grid = new QGridLayout(this);
    grid->addWidget(lvSideline_, 0, 0, 1, 3);
    grid->addWidget(lblGoods_, 1, 0);
    grid->addWidget(editGoods_, 1, 1);
    grid->addWidget(lblPrice_, 2, 0);
    grid->addWidget(editPrice_, 2, 1);
    grid->addWidget(butAdd_, 1, 2);
    grid->addWidget(butUpdate_, 2, 2);
    grid->addWidget(butDelete_, 3, 2);
    connect(editGoods_, &QLineEdit::textChanged, this, &TframSideline::applyOffer);
    connect(editPrice_, &QLineEdit::textChanged, this, &TframSideline::applyOffer);
    connect(lvSideline_, &QTreeWidget::itemClicked, this, &TframSideline::chooseRow);
    connect(butAdd_, &QPushButton::clicked, this, [this] {
        change([this](const QString& name, const QString& price) { model_.add(name, price); });
    });
    connect(butUpdate_, &QPushButton::clicked, this, [this] {
        // The row is read at click time and captured, before change empties the fields.
        const int row = selectedRowOf(lvSideline_);
        change([this, row](const QString& name, const QString& price) {
            model_.update(row, name, price);
        });
    });
    connect(butDelete_, &QPushButton::clicked, this, [this] {
        const int row = selectedRowOf(lvSideline_);
        change([this, row](const QString&, const QString&) { model_.remove(row); });
    });
}

QStringList TframSideline::shownParts() const {
    return {QLatin1String(changed::kGoods)};
}

// The fields count as unsaved unless they match the chosen row exactly or are both empty, with the
// price compared as moneyText shows it. For example, with a row chosen and only its price retyped
// to a different value, the page reports unsaved edits. Clearing both fields ends that.
bool TframSideline::hasUnsavedEdits() const {
    const int row = selectedRowOf(lvSideline_);
    const QString name = editGoods_->text();
    const QString price = editPrice_->text();
    const bool asChosen = row >= 0 && name == model_.items()[row].name &&
                          price == moneyText(model_.items()[row].price);
    return !(asChosen || (name.isEmpty() && price.isEmpty())) || SettingsPage::hasUnsavedEdits();
}

void TframSideline::refresh() {
    lvSideline_->setHeaderLabels({Translate(QStringLiteral("ServiceName")),
                                  Translate(QStringLiteral("Price")),
                                  Translate(QStringLiteral("Code"))});
    lblGoods_->setText(Translate(QStringLiteral("ServiceName")));
    lblPrice_->setText(Translate(QStringLiteral("Price")));
    butAdd_->setText(Translate(QStringLiteral("Add")));
    butUpdate_->setText(Translate(QStringLiteral("Update")));
    butDelete_->setText(Translate(QStringLiteral("Delete")));
    core_.guarded([this] { model_.reread(); });
    showList();
}

// The code column shows each item's id. applyOffer then judges the buttons against the rebuilt
// list.
void TframSideline::showList() {
    lvSideline_->clear();
    for (const TGoods& g : model_.items()) {
        new QTreeWidgetItem(lvSideline_, {g.name, moneyText(g.price), QString::number(g.id)});
    }
    applyOffer();
}

void TframSideline::applyOffer() {
    const GoodsPageModel::Offer o =
        model_.offer(editGoods_->text(), editPrice_->text(), selectedRowOf(lvSideline_));
    butAdd_->setEnabled(o.add);
    butUpdate_->setEnabled(o.update);
    butDelete_->setEnabled(o.remove);
}

void TframSideline::chooseRow() {
    const int row = selectedRowOf(lvSideline_);
    if (row < 0) {
        return;
    }
    // applyOffer runs after both fields are set, so the offer sees the chosen row and both of its
    // texts together.
    editGoods_->setText(model_.items()[row].name);
    editPrice_->setText(moneyText(model_.items()[row].price));
    applyOffer();
}

void TframSideline::change(
    const std::function<void(const QString& name, const QString& price)>& work) {
    // The texts are copied before the fields are cleared, and the work receives these copies.
    const QString name = editGoods_->text();
    const QString price = editPrice_->text();
    const int row = selectedRowOf(lvSideline_);
    // With no row chosen the id is 0. Because showStored uses the id and not the index, it can
    // find the same item after a reread has moved rows.
    const int id = row < 0 ? 0 : model_.items()[row].id;
    editGoods_->clear();
    editPrice_->clear();
    const auto showStored = [this, id] {
        core_.guarded([this] { model_.reread(); });
        showList();
        chooseRowOf(lvSideline_, rowOfId(model_.items(), id));
    };
    // On success the list is redrawn from the model as it stands. showStored, which rereads first,
    // is what writeAsShown is given for showing the stored state.
    if (writeAsShown(
            core_, [&] { work(name, price); }, showStored)) {
        showList();
    }
}

}  // namespace zk

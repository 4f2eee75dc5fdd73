/*
 * Shows the model's goods rows in a list and feeds each operator edit back into the model.
 * Choosing a row, typing a code filter or changing the quantity updates the model, then redraws
 * the total and the sell button from it. Selling by the button closes the dialog with OK only when
 * the model allows it. Otherwise the model's refusal text goes to the messenger as a notice. F9
 * closes the dialog as Escape does.
 */
#include "console/frmSideline.h"

#include "club/SessionFigures.h"
#include "console/SidelineSaleModel.h"
#include "core/Messenger.h"
#include "core/OpenHelp.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>

namespace zk {

TformSideline::TformSideline(SidelineSaleModel& model, Messenger& messenger, QWidget* parent)
    : QDialog(parent),
      model_(model),
      messenger_(messenger),
      lvSideline_(named(new QTreeWidget(this), "lvSideline")),
      editFilterCode_(named(new QLineEdit(this), "editFilterCode")),
      seQuantity_(named(new QSpinBox(this), "seQuantity")),
      editMoney_(named(new QLineEdit(this), "editMoney")),
      butSel_(named<QPushButton>(this, "butSel", Translate("butSel"))) {
    setObjectName(QStringLiteral("formSideline"));
    setWindowTitle(Translate("fnSidelineName"));

    lvSideline_->setRootIsDecorated(false);
    lvSideline_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSideline_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSideline_->setHeaderLabels({Translate("ServiceName"), Translate("Price"), Translate("Code")});
    // Without this the code column would take up spare width and the fixed widths set next would
    // not hold.
    lvSideline_->header()->setStretchLastSection(false);
    lvSideline_->setColumnWidth(0, 290);
    lvSideline_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    lvSideline_->setColumnWidth(2, 100);

    // The value is set before the valueChanged connection below, so the model's own quantity is
    // not written back to it.
    seQuantity_->setRange(SidelineSaleModel::kMinQuantity, SidelineSaleModel::kMaxQuantity);
    seQuantity_->setValue(model_.quantity());
    editMoney_->setReadOnly(true);
    butSel_->setDefault(true);
    auto* butCancel = named<QPushButton>(this, "butCancel", Translate("butCancel"));
    auto* butHelp = named<QPushButton>(this, "butHelp", Translate("subHelp"));

    auto* form = new QFormLayout;
    form->addRow(named(new QLabel(Translate("CodeFilter"), this), "lblFilterCode"),
                 editFilterCode_);
    form->addRow(named(new QLabel(Translate("lblQuantity"), this), "lblQuantity"), seQuantity_);
    form->addRow(named(new QLabel(Translate("lblSummary"), this), "lblSummary"), editMoney_);
    auto* buttons = buttonRow(butSel_, butCancel);
    buttons->insertWidget(0, butHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvSideline_);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(lvSideline_, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> chosen = lvSideline_->selectedItems();
        // The list's rows follow the order of model_.rows(), as fillList builds them, so a row's
        // index is the model's row index; an empty selection sends -1.
        model_.choose(chosen.isEmpty() ? -1 : lvSideline_->indexOfTopLevelItem(chosen.first()));
        showChoice();
    });
    connect(editFilterCode_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A new filter changes which rows the model offers, so the list is rebuilt from them.
        model_.setFilter(text);
        fillList();
    });
    // Enter in the filter sells through the default button; when it cannot, the operator is told
    // why instead of nothing happening.
    connect(editFilterCode_, &QLineEdit::returnPressed, this, [this] {
        if (!model_.sellEnabled()) {
            explainRefusal();
        }
    });
    connect(seQuantity_, &QSpinBox::valueChanged, this, [this](int quantity) {
        model_.setQuantity(quantity);
        showChoice();
    });
    connect(butSel_, &QPushButton::clicked, this, &TformSideline::trySell);
    connect(butCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(butHelp, &QPushButton::clicked, this, [this] {
        OpenHelp(messenger_, QStringLiteral("/html/operator_actions_services.html"));
    });

    // The first fill lists the rows and sets the total and the sell button before the operator
    // types anything.
    fillList();
    editFilterCode_->setFocus();
}

void TformSideline::keyPressEvent(QKeyEvent* event) {
    // F9 opened the dialog and closes it again, as Escape does.
    if (event->key() == Qt::Key_F9 && event->modifiers() == Qt::NoModifier) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TformSideline::fillList() {
    // Clearing and reselecting would fire itemSelectionChanged, which would send -1 to the model
    // on clear and overwrite its chosen row; blocking keeps the model's choice.
    const QSignalBlocker quiet(lvSideline_);
    lvSideline_->clear();
    for (const TGoods& g : model_.rows()) {
        new QTreeWidgetItem(lvSideline_, {g.name, moneyText(g.price), QString::number(g.id)});
    }
    // The chosen row indexes into the rows just added; -1 leaves the list with nothing selected.
    if (model_.chosenRow() >= 0) {
        lvSideline_->topLevelItem(model_.chosenRow())->setSelected(true);
    }
    // Signals were blocked above, so the total and button are redrawn here explicitly.
    showChoice();
}

void TformSideline::showChoice() {
    editMoney_->setText(model_.totalText());
    butSel_->setEnabled(model_.sellEnabled());
}

void TformSideline::trySell() {
    // The model is asked again at the click rather than trusting the button's state; a refusal
    // explains itself instead of closing.
    if (!model_.sellEnabled()) {
        explainRefusal();
        return;
    }
    accept();
}

void TformSideline::explainRefusal() {
    messenger_.showNotice(model_.refusal(), false, false);
}

}  // namespace zk

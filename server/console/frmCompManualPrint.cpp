/*
 * Dialog that records pages printed by hand on one computer and shows their price. The page spin
 * box feeds ManualPrintModel through showPrice, which writes the model's price text into the
 * read-only money field. A SessionWatch for the same computer is started on each show and must
 * pass check() before OK accepts; it is stopped just before accepting.
 */
#include "console/frmCompManualPrint.h"

#include "club/TClub.h"
#include "console/SessionWatch.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace zk {

TformCompManualPrint::TformCompManualPrint(ZKServerCore& core, TClub& club, int computerId,
                                           QWidget* parent)
    : QDialog(parent),
      core_(core),
      club_(club),
      computerId_(computerId),
      model_(core.options()),
      editComputer_(named(new QLineEdit(this), "editComputer")),
      sePages_(named(new QSpinBox(this), "sePages")),
      editMoney_(named(new QLineEdit(this), "editMoney")),
      watch_(new SessionWatch(club, computerId, this)) {
    setObjectName(QStringLiteral("formCompManualPrint"));
    editComputer_->setEnabled(false);
    editMoney_->setEnabled(false);
    // Values outside the model's range cannot be entered, so setPages only sees counts between
    // kFewestPages and kMostPages.
    sePages_->setRange(ManualPrintModel::kFewestPages, ManualPrintModel::kMostPages);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* form = new QFormLayout;
    form->addRow(Translate(QStringLiteral("Computer")), editComputer_);
    form->addRow(Translate(QStringLiteral("lblPages")), sePages_);
    form->addRow(Translate(QStringLiteral("lblSumma")), editMoney_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okCancelRow(this, &ok, &cancel));
    // Every change of the count reprices. showEvent also calls showPrice directly, because
    // setValue(1) emits no signal when the value is already 1.
    connect(sePages_, &QSpinBox::valueChanged, this, &TformCompManualPrint::showPrice);
    connect(ok, &QPushButton::clicked, this, [this] {
        // If the check fails, OK does nothing: the dialog stays open and the watch keeps running.
        if (watch_->check()) {
            watch_->stop();
            accept();
        }
    });
}

// The count comes from the model, which holds the last value showPrice passed to it.
int TformCompManualPrint::pages() const {
    return model_.pages();
}

void TformCompManualPrint::showEvent(QShowEvent* event) {
    // A dialog closed any way other than OK reports Rejected, even when it is shown again.
    setResult(QDialog::Rejected);
    setWindowTitle(Translate(QStringLiteral("mnuManualPrint")));
    editComputer_->setText(ComputerDisplayName(club_.ComputersGetIndex(computerId_)));
    sePages_->setValue(1);
    QDialog::showEvent(event);
    sePages_->setFocus();
    watch_->start();
    showPrice();
}

void TformCompManualPrint::showPrice() {
    model_.setPages(sePages_->value());
    editMoney_->setText(model_.priceText());
}

}  // namespace zk

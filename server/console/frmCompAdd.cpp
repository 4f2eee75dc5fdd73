/*
 * Dialog for adding money to one computer's running session. The money field is cleaned by
 * MoneyTyping and fed to CompAddModel on every change. OK first asks the model for a refusal and
 * then SessionWatch whether the session is still the same. The caller reads sum() after an
 * accepted exec, and each showing resets the field and restarts the watch.
 */
#include "console/frmCompAdd.h"

#include "club/TClub.h"
#include "console/MoneyTyping.h"
#include "console/SessionWatch.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"

#include <QFormLayout>
#include <QLineEdit>

namespace zk {

TformCompAdd::TformCompAdd(ZKServerCore& core, TClub& club, int computerId, QWidget* parent)
    : QDialog(parent),
      core_(core),
      club_(club),
      computerId_(computerId),
      model_(core.options()),
      editComputer_(named(new QLineEdit(this), "editComputer")),
      editMoney_(named(new QLineEdit(this), "editMoney")),
      typing_(new MoneyTyping(editMoney_, {})),
      watch_(new SessionWatch(club, computerId, this)) {
    setObjectName(QStringLiteral("formCompAdd"));
    editComputer_->setEnabled(false);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* form = new QFormLayout;
    form->addRow(Translate(QStringLiteral("Computer")), editComputer_);
    form->addRow(Translate(QStringLiteral("lblSumma")), editMoney_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okCancelRow(this, &ok, &cancel));
    // textChanged also fires for clear() and for MoneyTyping's setText, so the model always holds
    // the text as finally shown.
    connect(editMoney_, &QLineEdit::textChanged, this,
            [this](const QString& text) { model_.setTyped(text); });
    connect(ok, &QPushButton::clicked, this, &TformCompAdd::tryAccept);
}

double TformCompAdd::sum() const {
    return model_.sum();
}

void TformCompAdd::showEvent(QShowEvent* event) {
    // Each showing starts from a Rejected result, an empty money field, a fresh typing state and
    // the computer's current name.
    setResult(QDialog::Rejected);
    setWindowTitle(Translate(QStringLiteral("mnuAdd")));
    editMoney_->clear();
    typing_->reset();
    editComputer_->setText(ComputerDisplayName(club_.ComputersGetIndex(computerId_)));
    QDialog::showEvent(event);
    editMoney_->setFocus();
    // The watch starts after the dialog is shown, capturing whichever session is running at that
    // moment.
    watch_->start();
}

void TformCompAdd::tryAccept() {
    if (const QString refusal = model_.refusal(); !refusal.isEmpty()) {
        if (ServerUi* ui = core_.ui()) {
            ui->showNotice(refusal, false, false);
        }
        return;
    }
    // When the session has changed, check() itself rejects the dialog, so OK closes it as Cancel.
    // Otherwise the timer is stopped before accepting.
    if (watch_->check()) {
        watch_->stop();
        accept();
    }
}

}  // namespace zk

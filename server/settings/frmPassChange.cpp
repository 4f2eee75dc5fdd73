/*
 * Builds the dialog in which the logged-on operator changes their own password: three masked
 * fields, with OK enabled only while OwnPasswordChange::offered accepts the new password and its
 * repeat. Each showing resets the result and empties the fields. OK hands the old and new password
 * to OwnPasswordChange inside core_.guarded, whose return tells whether the call went through. The
 * dialog closes as accepted whether or not it did.
 */
#include "settings/frmPassChange.h"

#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace zk {

TformPassChange::TformPassChange(ZKServerCore& core, QWidget* parent)
    : QDialog(parent),
      core_(core),
      change_(core),
      editOldPass_(named(new QLineEdit(this), "editOldPass")),
      editNewPass_(named(new QLineEdit(this), "editNewPass")),
      editRepeatPass_(named(new QLineEdit(this), "editRepeatPass")) {
    setObjectName(QStringLiteral("formPassChange"));
    // Password echo mode masks what is typed in all three fields, the old one included.
    for (QLineEdit* edit : {editOldPass_, editNewPass_, editRepeatPass_}) {
        edit->setEchoMode(QLineEdit::Password);
    }
    auto* form = new QFormLayout;
    for (const auto& [label, edit] :
         {std::pair{"lblOldPassword", editOldPass_}, std::pair{"lblNewPassword", editNewPass_},
          std::pair{"lblRepeatPassword", editRepeatPass_}}) {
        form->addRow(named(new QLabel(Translate(QLatin1String(label)), this), label), edit);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okCancelRow(this, &butOk_, &butCancel_));
    // Runs on every edit of either new-password field, so OK follows the pair as it currently
    // stands. Edits of the old password don't change it.
    const auto sameTwice = [this] {
        butOk_->setEnabled(
            OwnPasswordChange::offered(editNewPass_->text(), editRepeatPass_->text()));
    };
    connect(editNewPass_, &QLineEdit::textChanged, this, sameTwice);
    connect(editRepeatPass_, &QLineEdit::textChanged, this, sameTwice);
    connect(butOk_, &QPushButton::clicked, this, &TformPassChange::changePassword);
}

void TformPassChange::showEvent(QShowEvent* event) {
    // Each showing starts as Rejected, so closing by Cancel or the window frame reports a
    // rejection.
    setResult(QDialog::Rejected);
    setWindowTitle(Translate(QStringLiteral("mnuChangePass")));
    butCancel_->setText(Translate(QStringLiteral("butCancel")));
    // Emptied on every showing so that passwords typed during an earlier showing are never shown
    // again.
    editOldPass_->clear();
    editNewPass_->clear();
    editRepeatPass_->clear();
    QDialog::showEvent(event);
}

void TformPassChange::changePassword() {
    setResult(QDialog::Accepted);
    // The fields are cleared only when guarded reports success. done() below runs either way, so a
    // refused change still closes the dialog.
    if (core_.guarded([this] { change_.change(editOldPass_->text(), editNewPass_->text()); })) {
        for (QLineEdit* edit : {editOldPass_, editNewPass_, editRepeatPass_}) {
            edit->clear();
        }
    }
    done(QDialog::Accepted);
}

}  // namespace zk

/*
 * Builds the dialog that asks for the reason of a long repair: a label with the computer's name, a
 * prompt, a line edit and an OK/Cancel row. OK stays disabled until remontReasonAccepted passes
 * the typed text, and reason() gives that text back once the dialog closes.
 */
#include "console/frmRemontLong.h"

#include "console/RemontReasonRule.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"

#include <QLabel>
#include <QLineEdit>

namespace zk {

TformRemontLong::TformRemontLong(const QString& computerName, QWidget* parent)
    : QDialog(parent), editRemontReason_(named(new QLineEdit(this), "editRemontReason")) {
    setObjectName(QStringLiteral("formRemontLong"));
    setWindowTitle(Translate(QStringLiteral("GoRemontLong")));
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        named(new QLabel(Translate(QStringLiteral("Computer")) + u' ' + computerName, this),
              "lblComputer"));
    layout->addWidget(
        named(new QLabel(Translate(QStringLiteral("lblInputReason")), this), "lblInputReason"));
    layout->addWidget(editRemontReason_);
    layout->addLayout(okCancelRow(this, &ok, &cancel));
    // The edit starts empty and textChanged has not fired yet, so the button's first state is set
    // here by hand.
    ok->setEnabled(false);
    connect(editRemontReason_, &QLineEdit::textChanged, ok,
            [ok](const QString& text) { ok->setEnabled(remontReasonAccepted(text)); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    editRemontReason_->setFocus();
}

QString TformRemontLong::reason() const {
    return editRemontReason_->text();
}

}  // namespace zk

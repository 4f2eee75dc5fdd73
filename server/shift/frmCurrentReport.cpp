/*
 * Shows the current shift's statement in a read-only box and lets the cashier close the shift.
 * Each showing reads the figures through the model, keeps them in shown_ and resets the
 * confirmation. The close button and the comment work only while the confirmation box is ticked,
 * and that box is enabled only when the model allows a close. Closing sends the start of the shown
 * shift and the comment to the model. The dialog is accepted only when that close succeeds.
 */
#include "shift/frmCurrentReport.h"

#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace zk {

TformCurrentReport::TformCurrentReport(ZKServerCore& core, TClub& club, QWidget* parent)
    : QDialog(parent),
      core_(core),
      model_(core, club),
      memoResult_(named(new QPlainTextEdit(this), "memoResult")),
      cbCloseShiftTerms_(named(new QCheckBox(this), "cbCloseShiftTerms")),
      lblComment_(named(new QLabel(this), "lblComment")),
      memoComment_(named(new QPlainTextEdit(this), "memoComment")),
      butCloseShift_(named<QPushButton>(this, "butCloseShift", QString())) {
    setObjectName(QStringLiteral("formCurrentReport"));
    memoResult_->setReadOnly(true);
    memoComment_->setMaximumHeight(70);
    auto* ok = named<QPushButton>(this, "butOk", QString());
    ok->setDefault(true);
    auto* closing = new QHBoxLayout;
    closing->addWidget(cbCloseShiftTerms_, 1);
    closing->addWidget(butCloseShift_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memoResult_, 1);
    layout->addLayout(closing);
    layout->addWidget(lblComment_);
    layout->addWidget(memoComment_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    resize(460, 460);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cbCloseShiftTerms_, &QCheckBox::toggled, this, &TformCurrentReport::confirmChanged);
    connect(butCloseShift_, &QPushButton::clicked, this, &TformCurrentReport::closeShift);
}

void TformCurrentReport::showEvent(QShowEvent* event) {
    setResult(QDialog::Rejected);
    setWindowTitle(Translate("mnuCurrentReport"));
    translateByName(this);
    // Cleared first, so a failed read inside guarded leaves the box empty rather than showing an
    // older statement.
    memoResult_->clear();
    core_.guarded([this] {
        shown_ = model_.figures();
        memoResult_->setPlainText(model_.statement(shown_).join(u'\n'));
    });
    cbCloseShiftTerms_->setChecked(false);
    memoComment_->clear();
    // setChecked(false) emits toggled only when the box was ticked. This direct call disables the
    // close controls even when it was already unticked.
    confirmChanged(false);
    // Set after the figures are read, on every showing, so a change in rights between showings
    // takes effect.
    cbCloseShiftTerms_->setEnabled(model_.mayClose());
    QDialog::showEvent(event);
}

void TformCurrentReport::keyPressEvent(QKeyEvent* event) {
    // F5 closes the report as rejected instead of reaching the base handler.
    if (event->key() == Qt::Key_F5) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TformCurrentReport::confirmChanged(bool confirmed) {
    butCloseShift_->setEnabled(confirmed);
    lblComment_->setEnabled(confirmed);
    memoComment_->setEnabled(confirmed);
}

void TformCurrentReport::closeShift() {
    const QString comment = memoComment_->toPlainText();
    // Uses the start of the figures that were shown, so the close ends the shift the cashier saw.
    // On failure the dialog stays open with the comment kept.
    if (core_.guarded([&] { model_.close(shown_.start, comment); })) {
        accept();
    }
}

}  // namespace zk

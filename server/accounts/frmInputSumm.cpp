/*
 * A dialog that asks for a sum of money and judges the typed text through InputSummModel. OK is
 * enabled or disabled as the text changes. Each time the dialog appears, showEvent takes the
 * caption and the starting text from the model. On OK, tryClose asks the model for a verdict: the
 * dialog accepts on Close, or on Ask when the operator confirms, and stays open otherwise. After
 * the dialog ends, the caller reads the sum through amount(), which parses the same text.
 */
#include "accounts/frmInputSumm.h"

#include "base/zkcommon.h"
#include "core/Messenger.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zk {

TformInputSumm::TformInputSumm(ZKServerCore& core, Messenger& messenger, InputSummModel model,
                               QWidget* parent)
    : QDialog(parent),
      core_(core),
      messenger_(messenger),
      model_(std::move(model)),
      editSumma_(named(new QLineEdit(this), "editSumma")),
      butOK_(named<QPushButton>(this, "butOK", QStringLiteral("OK"))) {
    setObjectName(QStringLiteral("formInputSumm"));
    auto* info = named(new QLabel(model_.accountInfo(), this), "lblAccountInfo");
    auto* cancel = named<QPushButton>(this, "butCancel", Translate("butCancel"));
    butOK_->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(editSumma_);
    layout->addLayout(buttonRow(butOK_, cancel));
    connect(editSumma_, &QLineEdit::textChanged, this,
            [this](const QString& typed) { butOK_->setEnabled(InputSummModel::okEnabled(typed)); });
    connect(butOK_, &QPushButton::clicked, this, &TformInputSumm::tryClose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

double TformInputSumm::amount() const {
    return ParseMoney(editSumma_->text());
}

void TformInputSumm::showEvent(QShowEvent* event) {
    setWindowTitle(model_.caption());
    // The start text is fetched through the core's guard, the same way tryClose fetches the
    // verdict.
    core_.guarded([this] { editSumma_->setText(model_.startText()); });
    // setText emits textChanged only when the text actually differs, so OK's state is set directly
    // here as well.
    butOK_->setEnabled(InputSummModel::okEnabled(editSumma_->text()));
    QDialog::showEvent(event);
    // Focus is set after the base show event, so typing goes straight into the sum.
    editSumma_->setFocus();
}

void TformInputSumm::tryClose() {
    InputSummModel::Verdict verdict;
    // When the guarded verdict fails, the dialog stays open and nothing more is shown from here.
    if (!core_.guarded([&] { verdict = model_.verdict(editSumma_->text()); })) {
        return;
    }
    const QString caption = Translate("Warning");
    switch (verdict.kind) {
        case InputSummModel::Verdict::Kind::Refuse:
            messenger_.showError(caption, verdict.text);
            return;
        case InputSummModel::Verdict::Kind::Ask:
            // A "no" keeps the dialog open so another sum can be typed; only a "yes" accepts.
            if (messenger_.askYesNo(caption, verdict.text)) {
                accept();
            }
            return;
        case InputSummModel::Verdict::Kind::Close:
            accept();
            return;
    }
}

}  // namespace zk

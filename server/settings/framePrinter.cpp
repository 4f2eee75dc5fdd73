/*
 * Edits two stored printer settings, the on/off switch and the price of one page, inside a group
 * box with a read-only explanation below it. Both controls write at once on each user action
 * through the shared store lambda. refresh loads the model and fills the controls, and it also
 * serves as the way to show the stored state after a write.
 */
#include "settings/framePrinter.h"

#include "core/ChangeFollower.h"
#include "core/ShownWrite.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace zk {

TframePrinter::TframePrinter(ZKServerCore& core, QWidget* parent)
    : SettingsPage(kPrinterPage, parent),
      core_(core),
      model_(core.gateway()),
      gbOptions_(named(new QGroupBox(this), "gbOptions")),
      cbActive_(named(new QCheckBox(gbOptions_), "cbActive")),
      lblCost_(named(new QLabel(gbOptions_), "lblCost")),
      editCost_(named(new QLineEdit(gbOptions_), "editCost")),
      lblCurrency_(named(new QLabel(gbOptions_), "lblCurrency")),
      memoActiveInfo_(named(new QPlainTextEdit(this), "memoActiveInfo")) {
    setObjectName(QStringLiteral("framePrinter"));
    memoActiveInfo_->setReadOnly(true);
    auto* grid = new QGridLayout(gbOptions_);
    grid->addWidget(cbActive_, 0, 0, 1, 3);
    grid->addWidget(lblCost_, 1, 0);
    grid->addWidget(editCost_, 1, 1);
    grid->addWidget(lblCurrency_, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbOptions_);
    layout->addWidget(memoActiveInfo_);
    layout->addStretch();

    // Every change goes through writeAsShown, with refresh as the way to show what is stored.
    const auto store = [this](const std::function<void()>& change) {
        writeAsShown(core_, change, [this] { refresh(); });
    };
    connect(cbActive_, &QCheckBox::clicked, this,
            [this, store](bool on) { store([&] { model_.setActive(on); }); });
    // textEdited fires only for user typing. Each keystroke is written, but the setText in refresh
    // is not.
    connect(editCost_, &QLineEdit::textEdited, this,
            [this, store](const QString& typed) { store([&] { model_.setPriceText(typed); }); });
}

QStringList TframePrinter::shownParts() const {
    return {QLatin1String(changed::kOptions)};
}

void TframePrinter::refresh() {
    lblCost_->setText(Translate(QStringLiteral("1PageCost")));
    gbOptions_->setTitle(Translate(QStringLiteral("Options")));
    cbActive_->setText(Translate(QStringLiteral("ZKPCActivate")));
    memoActiveInfo_->setPlainText(Translate(QStringLiteral("infoPrinterActivateOn")));
    // When guarded reports failure, the controls keep what they showed and only the texts above
    // are renewed.
    if (!core_.guarded([&] { model_.load(); })) {
        return;
    }
    // The currency comes from the core's options, not from the model.
    lblCurrency_->setText(core_.options().Currency);
    cbActive_->setChecked(model_.active());
    editCost_->setText(model_.priceText());
}

}  // namespace zk

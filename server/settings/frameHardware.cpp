/*
 * Shows one stored on/off switch for hardware control, with a fixed read-only explanation below
 * it. The switch is written as soon as the user clicks it.
 */
#include "settings/frameHardware.h"

#include "core/ChangeFollower.h"
#include "core/ShownWrite.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace zk {

TframHardware::TframHardware(ZKServerCore& core, QWidget* parent)
    : SettingsPage(kHardwarePage, parent),
      core_(core),
      model_(core.gateway()),
      cbHWEnabled_(named(new QCheckBox(this), "cbHWEnabled")),
      memo_(named(new QPlainTextEdit(this), "memo")) {
    setObjectName(QStringLiteral("framHardware"));
    memo_->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbHWEnabled_);
    layout->addWidget(memo_);
    layout->addStretch();
    // clicked fires only on a user action, not on setChecked in refresh, so redrawing never
    // writes. writeAsShown is given refresh as the way to show the stored state.
    connect(cbHWEnabled_, &QCheckBox::clicked, this, [this](bool on) {
        writeAsShown(
            core_, [&] { model_.setEnabled(on); }, [this] { refresh(); });
    });
}

QStringList TframHardware::shownParts() const {
    return {QLatin1String(changed::kOptions)};
}

void TframHardware::refresh() {
    cbHWEnabled_->setText(Translate(QStringLiteral("cbHardwareActivate")));
    memo_->setPlainText(Translate(QStringLiteral("infoHardwareActivateOn")));
    bool on = false;
    // If the read fails, on stays false and the box shows off.
    core_.guarded([&] { on = model_.enabled(); });
    cbHWEnabled_->setChecked(on);
}

}  // namespace zk

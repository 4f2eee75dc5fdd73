/*
 * A settings page of three check boxes, each bound to one SoundSwitches switch. A click writes
 * that switch through writeAsShown, with refresh as its second callback, and then plays any
 * preview signal the switch returned. refresh translates the texts, loads the switches inside
 * core_.guarded and ticks the boxes from them.
 */
#include "settings/frameSound.h"

#include "core/ChangeFollower.h"
#include "core/ShownWrite.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace zk {

TframeSound::TframeSound(ZKServerCore& core, QWidget* parent)
    : SettingsPage(kSoundsPage, parent),
      core_(core),
      switches_(core.gateway(), core.options()),
      gbSounds_(named(new QGroupBox(this), "gbSounds")),
      gbAction_(named(new QGroupBox(this), "gbAction")),
      cbPrepayStop_(named(new QCheckBox(gbSounds_), "cbPrepayStop")),
      cbControlOff_(named(new QCheckBox(gbSounds_), "cbControlOff")),
      cbActivateWin_(named(new QCheckBox(gbAction_), "cbActivateWin")) {
    setObjectName(QStringLiteral("TframeSound"));
    auto* sounds = new QVBoxLayout(gbSounds_);
    sounds->addWidget(cbPrepayStop_);
    sounds->addWidget(cbControlOff_);
    auto* action = new QVBoxLayout(gbAction_);
    action->addWidget(cbActivateWin_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbSounds_);
    layout->addWidget(gbAction_);
    layout->addStretch();

    // Bound to clicked, which Qt emits only for the operator's click, so the setChecked calls in
    // refresh never write a switch back.
    const auto bind = [this](QCheckBox* box, SoundSwitches::Switch which) {
        connect(box, &QCheckBox::clicked, this, [this, which](bool on) {
            // Stays 0 unless the write callback runs set and it returns a nonzero signal, so
            // nothing is played when the write does not run.
            int preview = 0;
            writeAsShown(
                core_, [&] { preview = switches_.set(which, on); }, [this] { refresh(); });
            if (preview != 0) {
                core_.PlaySignal(preview);
            }
        });
    };
    bind(cbPrepayStop_, SoundSwitches::NegativeBalance);
    bind(cbControlOff_, SoundSwitches::LostLink);
    bind(cbActivateWin_, SoundSwitches::SwitchToWindow);
}

QStringList TframeSound::shownParts() const {
    return {QLatin1String(changed::kOptions)};
}

void TframeSound::refresh() {
    gbSounds_->setTitle(Translate(QStringLiteral("sound_lbl1")));
    cbPrepayStop_->setText(Translate(QStringLiteral("sound_cbPrepayStop")));
    cbControlOff_->setText(Translate(QStringLiteral("sound_cbControlOff")));
    gbAction_->setTitle(Translate(QStringLiteral("sound_gbAction")));
    cbActivateWin_->setText(Translate(QStringLiteral("sound_cbActivateWin")));
    // The stored switches are loaded before the boxes are ticked from them, so the ticks show what
    // is stored, not what was last clicked.
    core_.guarded([this] { switches_.load(); });
    cbPrepayStop_->setChecked(switches_.isOn(SoundSwitches::NegativeBalance));
    cbControlOff_->setChecked(switches_.isOn(SoundSwitches::LostLink));
    cbActivateWin_->setChecked(switches_.isOn(SoundSwitches::SwitchToWindow));
}

}  // namespace zk

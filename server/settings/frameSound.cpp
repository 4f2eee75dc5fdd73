#include "frameSound.h"

#include "Beeper.h"
#include "DialogParts.h"
#include "TOptions.h"
#include "ZKServerCore.h"
#include "ZKlangutils.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace zk {

TframeSound::TframeSound(ZKServerCore& core, QWidget* parent)
    : SettingsPage(kSoundsPage, parent),
      core_(core),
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

    TOptions& o = core_.options();
    // A signal switched on plays once, so the manager hears what he chose.
    const auto bind = [this](QCheckBox* box, bool& option, const char* key, int signal) {
        connect(box, &QCheckBox::clicked, this, [this, &option, key, signal](bool on) {
            option = on;
            core_.guarded([&] {
                core_.gateway().WriteStoreValue(QLatin1String(key),
                                                on ? QStringLiteral("1") : QStringLiteral("0"));
            });
            if (on && signal != 0) {
                core_.PlaySignal(signal);
            }
        });
    };
    bind(cbPrepayStop_, o.bSoundNegativeBalance, "bSoundNegativeBalance", kSignalNegativeBalance);
    bind(cbControlOff_, o.bSoundLostLink, "bSoundLostLink", kSignalLostLink);
    bind(cbActivateWin_, o.bSwitchToZK3Win, "bSwitchToZK3Win", 0);
}

void TframeSound::refresh() {
    gbSounds_->setTitle(Translate(QStringLiteral("sound_lbl1")));
    cbPrepayStop_->setText(Translate(QStringLiteral("sound_cbPrepayStop")));
    cbControlOff_->setText(Translate(QStringLiteral("sound_cbControlOff")));
    gbAction_->setTitle(Translate(QStringLiteral("sound_gbAction")));
    cbActivateWin_->setText(Translate(QStringLiteral("sound_cbActivateWin")));
    const TOptions& o = core_.options();
    cbPrepayStop_->setChecked(o.bSoundNegativeBalance);
    cbControlOff_->setChecked(o.bSoundLostLink);
    cbActivateWin_->setChecked(o.bSwitchToZK3Win);
}

}  // namespace zk

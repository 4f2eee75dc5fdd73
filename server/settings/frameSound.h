#pragma once

#include "settings/SettingsPage.h"
#include "settings/SoundSwitches.h"

class QCheckBox;
class QGroupBox;

namespace zk {

class ZKServerCore;

// Three signals of the server switched on or off; each box is in force and stored at once.
class TframeSound : public SettingsPage {
    Q_OBJECT
public:
    TframeSound(ZKServerCore& core, QWidget* parent);

protected:
    void refresh() override;
    QStringList shownParts() const override;

private:
    ZKServerCore& core_;
    SoundSwitches switches_;
    QGroupBox* gbSounds_;
    QGroupBox* gbAction_;
    QCheckBox* cbPrepayStop_;
    QCheckBox* cbControlOff_;
    QCheckBox* cbActivateWin_;
};

}  // namespace zk

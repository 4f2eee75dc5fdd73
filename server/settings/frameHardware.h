#pragma once

#include "hardware/HardwarePageModel.h"
#include "settings/SettingsPage.h"

class QCheckBox;
class QPlainTextEdit;

namespace zk {

class ZKServerCore;

// Hardware control switched on or off; the switch is stored at once.
class TframHardware : public SettingsPage {
    Q_OBJECT
public:
    TframHardware(ZKServerCore& core, QWidget* parent);

protected:
    void refresh() override;
    QStringList shownParts() const override;

private:
    ZKServerCore& core_;
    HardwarePageModel model_;
    QCheckBox* cbHWEnabled_;
    QPlainTextEdit* memo_;
};

}  // namespace zk

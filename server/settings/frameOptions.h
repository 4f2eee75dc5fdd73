#pragma once

#include "settings/ClubOptionsPageModel.h"
#include "settings/SettingsPage.h"

class QPlainTextEdit;
class QTableWidget;

namespace zk {

class ZKServerCore;

// Thirteen club options as a grid of names and values; a value is stored when its cell is left.
class TframOptions : public SettingsPage {
    Q_OBJECT
public:
    TframOptions(ZKServerCore& core, QWidget* parent);

protected:
    void refresh() override;
    QStringList shownParts() const override;

private:
    void store(int row, const QString& typed);

    ZKServerCore& core_;
    ClubOptionsPageModel model_;
    QTableWidget* vleOptions_;
    QPlainTextEdit* memoInfo_;
    bool filling_ = false;
};

}  // namespace zk

#pragma once

#include "settings/RightsPageModel.h"
#include "settings/SettingsPage.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTreeWidget;

namespace zk {

class ZKServerCore;

// Which groups may use each guarded function; every tick is stored at once.
class TframRights : public SettingsPage {
    Q_OBJECT
public:
    TframRights(ZKServerCore& core, QWidget* parent);

protected:
    void refresh() override;
    QStringList shownParts() const override;

private:
    void showList();
    void chooseRow();
    void store();
    int selectedRow() const;

    ZKServerCore& core_;
    RightsPageModel model_;
    QTreeWidget* lvRights_;
    QLabel* lblDescription_;
    QPlainTextEdit* memoInfoFunction_;
    QCheckBox* cbOperators_;
    QCheckBox* cbAdmins_;
    QCheckBox* cbBosses_;
    bool filling_ = false;  // the page itself sets the boxes: nothing to store
};

}  // namespace zk

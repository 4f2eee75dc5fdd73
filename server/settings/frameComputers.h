#pragma once

#include "settings/ClubKeyModel.h"
#include "settings/ComputersPageModel.h"
#include "settings/SettingsPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace zk {

class ZKServerCore;

// The club's computers: number, address, VIP flag and whether the link to them is signed, added,
// changed and removed one at a time.
class TframComputers : public SettingsPage {
    Q_OBJECT
public:
    TframComputers(ZKServerCore& core, QWidget* parent);

protected:
    void refresh() override;
    QStringList shownParts() const override;
    bool hasUnsavedEdits() const override;

private:
    void showList();
    void chooseRow();
    int selectedRow() const;
    // Runs a change of the list; after a refusal because the computer changed meanwhile the list
    // shows what is stored, with that computer chosen again.
    void change(const std::function<void()>& work);
    // The club key's line: its state, and the management's buttons; hidden from other logins.
    void showClubKey();
    // Asks where the key goes and lets `write` put it there.
    void writeClubKey(const QString& titleKey, void (ClubKeyModel::*write)(const QString&));

    ZKServerCore& core_;
    ComputersPageModel model_;
    ClubKeyModel clubKey_;
    QTreeWidget* lvComps_;
    QLabel* lblNumber_;
    QLabel* lblIPaddr_;
    QLineEdit* editNumber_;
    QLineEdit* editIPaddr_;
    QCheckBox* cbVip_;
    QCheckBox* cbSignedLink_;
    QPushButton* butAdd_;
    QPushButton* butUpdate_;
    QPushButton* butDelete_;
    QLabel* lblClubKey_;
    QPushButton* butMakeClubKey_;
    QPushButton* butSaveClubKey_;
    QPushButton* butDropClubKey_;
    bool filling_ = false;
    bool edited_ = false;  // typed or ticked since the fields were filled
};

}  // namespace zk

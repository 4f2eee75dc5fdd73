#pragma once

#include "settings/SettingsPage.h"
#include "settings/UsersPageModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace zk {

class Messenger;
class ZKServerCore;

// The club's logins: created with a group and a password, deleted, given a new password.
class TframUsers : public SettingsPage {
    Q_OBJECT
public:
    TframUsers(ZKServerCore& core, Messenger& messenger, QWidget* parent);

protected:
    void refresh() override;
    QStringList shownParts() const override;
    bool hasUnsavedEdits() const override;

private:
    // Runs a change of a login; when the login changed or went meanwhile the list is read anew.
    // True when the change went in.
    bool change(const std::function<void()>& work);
    void showList();
    void applyOffer();
    void chooseRow();
    int selectedRow() const;

    ZKServerCore& core_;
    Messenger& messenger_;
    UsersPageModel model_;
    QTreeWidget* lvUsers_;
    QLabel* lblLogin_;
    QLabel* lblGroup_;
    QLabel* lblPassword_;
    QLabel* lblRepeatPassword_;
    QLineEdit* editLogin_;
    QComboBox* cmbGroups_;
    QLineEdit* editPass_;
    QLineEdit* editPassRepeate_;
    QPushButton* butAdd_;
    QPushButton* butDelete_;
    QPushButton* butChangePass_;
};

}  // namespace zk

#pragma once

#include "accounts/AccountsWindowModel.h"
#include "accounts/InputSummModel.h"
#include "core/ChangeFollower.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace zk {

class Messenger;
class ZKServerCore;

// The prepaid accounts: the desk finds an account, sees its money and tops it up or lifts a
// temporary block; the management also creates, edits and deletes accounts, pays money back
// and issues new security codes. While it is open it shows the accounts as stored whenever the
// database announces a change of them, unless the operator has edits that are not stored yet:
// those stay, and their store is refused when the account changed (the version it showed).
class TformAccounts : public QDialog {
    Q_OBJECT
public:
    TformAccounts(ZKServerCore& core, TAccountSystem& accounts, Messenger& messenger,
                  AccountsWindowModel::Mode mode, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void translateCaptions();
    void fillList();
    void choose();
    void showAccount();
    void applyRules();
    void detailChanged();
    void blockedClicked();
    void addAccount();
    void saveAccount();
    void deleteAccount();
    void viewCodes();
    void renewCodes();
    void moveMoney(InputSummModel::Purpose purpose);
    AccountsWindowModel::Edits edits() const;
    // Selects the row of this number, or no row when the list does not show it.
    void selectNumber(int number);
    // Runs a change of the chosen account as the window shows it; after a refusal because it
    // changed or went meanwhile, the window shows the accounts as stored. True when it went in.
    bool change(const std::function<void(qint64 shownVersion)>& work);
    // Reads the accounts anew and shows them, the chosen one chosen again.
    void showStored();

    ZKServerCore& core_;
    Messenger& messenger_;
    AccountsWindowModel model_;
    int chosen_ = 0;           // the number of the chosen account; 0 for none
    qint64 shownVersion_ = 0;  // of the chosen account as the fields show it
    bool filling_ = false;
    bool modified_ = false;

    QTreeWidget* lvAccounts_;
    QLineEdit* editFilterNumber_;
    QLineEdit* editFilterName_;
    QLineEdit* editAccountNumber_;
    QLineEdit* editAccountName_;
    QLineEdit* editAccountPass_;
    QLineEdit* editAccountEmail_;
    QLineEdit* editAccountPhone_;
    QCheckBox* cbAccountDisabled_;
    QCheckBox* cbAccountBlocked_;
    QCheckBox* cbAccountPrivileged_;
    QLineEdit* editPrivelegedDiscount_;
    QLineEdit* editAccountZeroBalance_;
    QLineEdit* editOnBalance_;
    QLineEdit* editSummary_;
    QPushButton* butAccountAdd_;
    QPushButton* butAccountEdit_;
    QPushButton* butAccountDelete_;
    QPushButton* butViewSecCodes_;
    QPushButton* butGenerateSecCodes_;
    QPushButton* butBalanceAdd_;
    QPushButton* butBalanceRemove_;
    ChangeFollower follower_;
};

// Opens the accounts window for one use, as the menus and the settings page do.
void openAccountsWindow(ZKServerCore& core, TAccountSystem& accounts, Messenger& messenger,
                        AccountsWindowModel::Mode mode, QWidget* parent);

}  // namespace zk

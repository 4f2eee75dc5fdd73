/*
 * Builds the users settings page: a two-column list of logins and their groups, a login field, a
 * group combo, two password fields, and buttons to add, delete or change a password. Each button
 * sends its model call through change, which hands the work to writeAsShown with refresh as the
 * callback. refresh re-reads the model under core_.guarded, and showList rebuilds the list and
 * empties the fields. Every edit of the login or a password calls applyOffer, which asks the model
 * which actions the current text allows. Clicking a row copies its login and group into the
 * fields.
 */
#include "settings/frameUsers.h"

#include "core/ChangeFollower.h"
#include "core/Messenger.h"
#include "core/ShownWrite.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"
#include "settings/ReportList.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace zk {

TframUsers::TframUsers(ZKServerCore& core, Messenger& messenger, QWidget* parent)
    : SettingsPage(kUsersPage, parent),
      core_(core),
      messenger_(messenger),
      model_(core.gateway(), core.userName()),
      lvUsers_(reportList(this, "lvUsers", 2)),
      lblLogin_(named(new QLabel(this), "lblLogin")),
      lblGroup_(named(new QLabel(this), "lblGroup")),
      lblPassword_(named(new QLabel(this), "lblPassword")),
      lblRepeatPassword_(named(new QLabel(this), "lblRepeatPassword")),
      editLogin_(named(new QLineEdit(this), "editLogin")),
      cmbGroups_(named(new QComboBox(this), "cmbGroups")),
      editPass_(named(new QLineEdit(this), "editPass")),
      editPassRepeate_(named(new QLineEdit(this), "editPassRepeate")),
      butAdd_(named<QPushButton>(this, "butAdd", QString())),
      butDelete_(named<QPushButton>(this, "butDelete", QString())),
      butChangePass_(named<QPushButton>(this, "butChangePass", QString())) {
    setObjectName(QStringLiteral("TframUsers"));
    // Both password fields hide what is typed.
    editPass_->setEchoMode(QLineEdit::Password);
    editPassRepeate_->setEchoMode(QLineEdit::Password);
    auto* grid = new QGridLayout(this);
    grid->addWidget(lvUsers_, 0, 0, 1, 3);
    grid->addWidget(lblLogin_, 1, 0);
    grid->addWidget(editLogin_, 1, 1);
    grid->addWidget(lblGroup_, 2, 0);
    grid->addWidget(cmbGroups_, 2, 1);
    grid->addWidget(lblPassword_, 3, 0);
    grid->addWidget(editPass_, 3, 1);
    grid->addWidget(lblRepeatPassword_, 4, 0);
    grid->addWidget(editPassRepeate_, 4, 1);
    grid->addWidget(butAdd_, 1, 2);
    grid->addWidget(butDelete_, 2, 2);
    grid->addWidget(butChangePass_, 3, 2);

    // Only the three text fields re-ask the model which buttons apply, so picking a group alone
    // changes no button.
    connect(editLogin_, &QLineEdit::textChanged, this, &TframUsers::applyOffer);
    connect(editPass_, &QLineEdit::textChanged, this, &TframUsers::applyOffer);
    connect(editPassRepeate_, &QLineEdit::textChanged, this, &TframUsers::applyOffer);
    connect(lvUsers_, &QTreeWidget::itemClicked, this, &TframUsers::chooseRow);
    // The group is taken as the combo's shown text. Only after the model accepts the add is the
    // list rebuilt, which also empties the fields.
    connect(butAdd_, &QPushButton::clicked, this, [this] {
        if (change([this] {
                model_.add(editLogin_->text(), cmbGroups_->currentText(), editPass_->text());
            })) {
            showList();
        }
    });
    connect(butDelete_, &QPushButton::clicked, this, [this] {
        // With no row selected, delete does nothing. The row index goes straight to the model, so
        // it relies on list rows being in model_.users() order, as showList builds them.
        const int row = selectedRow();
        if (row >= 0 && change([this, row] { model_.remove(row); })) {
            showList();
        }
    });
    connect(butChangePass_, &QPushButton::clicked, this, [this] {
        // The login is read before the change so the notice names the login whose password was
        // set.
        const QString login = editLogin_->text();
        if (change([&] { model_.changePassword(login, editPass_->text()); })) {
            messenger_.showNotice(Translate(QStringLiteral("PassChanged")) + u' ' + login, false,
                                  false);
            // After a successful change only the password fields are emptied; the login field and
            // the list stay as they were.
            editPass_->clear();
            editPassRepeate_->clear();
        }
    });
}

bool TframUsers::change(const std::function<void()>& work) {
    return writeAsShown(core_, work, [this] { refresh(); });
}

QStringList TframUsers::shownParts() const {
    return {QLatin1String(changed::kRights)};
}

// Edits count as unsaved when either password field holds text, or when the login field holds text
// other than the selected row's login. For example, with row 0 "anna" selected and "anna" in the
// field and empty passwords, only the base class can still report unsaved edits.
bool TframUsers::hasUnsavedEdits() const {
    const int row = selectedRow();
    const QString login = editLogin_->text();
    // The row is checked first so users()[row] is indexed only for a selected row.
    const bool loginAsChosen = row >= 0 && login == model_.users()[row].login;
    return !editPass_->text().isEmpty() || !editPassRepeate_->text().isEmpty() ||
           !(login.isEmpty() || loginAsChosen) || SettingsPage::hasUnsavedEdits();
}

void TframUsers::refresh() {
    // Captions are set on every refresh, so a change of language shows the next time the page
    // refreshes.
    lvUsers_->setHeaderLabels(
        {Translate(QStringLiteral("Login")), Translate(QStringLiteral("Group"))});
    lblLogin_->setText(Translate(QStringLiteral("Login")));
    lblGroup_->setText(Translate(QStringLiteral("Group")));
    lblPassword_->setText(Translate(QStringLiteral("lblNewPassword")));
    lblRepeatPassword_->setText(Translate(QStringLiteral("lblRepeatPassword")));
    butAdd_->setText(Translate(QStringLiteral("Add")));
    butDelete_->setText(Translate(QStringLiteral("Delete")));
    butChangePass_->setText(Translate(QStringLiteral("mnuChangePass")));
    // showList runs whatever guarded returns, so the list is rebuilt from what the model holds.
    core_.guarded([this] { model_.reread(); });
    showList();
}

// Rows are created in model order; selectedRow's index into model_.users() depends on that.
void TframUsers::showList() {
    lvUsers_->clear();
    for (const UsersPageModel::User& u : model_.users()) {
        new QTreeWidgetItem(lvUsers_, {u.login, u.group});
    }
    cmbGroups_->clear();
    cmbGroups_->addItems(model_.groups());
    editLogin_->clear();
    editPass_->clear();
    editPassRepeate_->clear();
    // With no groups the combo shows no choice; otherwise the first group is preselected.
    cmbGroups_->setCurrentIndex(model_.groups().isEmpty() ? -1 : 0);
    // The fields were just emptied, so the buttons are set for empty input.
    applyOffer();
}

void TframUsers::applyOffer() {
    const UsersPageModel::Offer o =
        model_.offer(editLogin_->text(), editPass_->text(), editPassRepeate_->text());
    butAdd_->setEnabled(o.add);
    cmbGroups_->setEnabled(o.groups);
    butChangePass_->setEnabled(o.changePassword);
    butDelete_->setEnabled(o.remove);
}

int TframUsers::selectedRow() const {
    return selectedRowOf(lvUsers_);
}

// A click with no selection changes nothing.
void TframUsers::chooseRow() {
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    const UsersPageModel::User& u = model_.users()[row];
    editLogin_->setText(u.login);
    // Both passwords are emptied whenever another row is chosen.
    editPass_->clear();
    editPassRepeate_->clear();
    // If the row's group is not in the combo, findText gives -1 and no group is shown.
    cmbGroups_->setCurrentIndex(cmbGroups_->findText(u.group));
}

}  // namespace zk

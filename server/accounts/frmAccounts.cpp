/*
 * The accounts dialog. It creates its widgets with object names, takes captions from the language
 * table, and leaves every decision to AccountsWindowModel. filling_ silences the widget signals
 * while the code fills widgets itself. modified_ marks unsaved edits, and chosen_ holds the chosen
 * number, with 0 for none. shownVersion_ is the version the shown details were read at, and every
 * change passes it on through writeAsShown. A change follower reloads the list when the database
 * reports account changes, unless edits are pending or another dialog is open over this one.
 */
#include "accounts/frmAccounts.h"

#include "accounts/frmInputSumm.h"
#include "core/Messenger.h"
#include "core/OpenHelp.h"
#include "core/ShownWrite.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace zk {

using Mode = AccountsWindowModel::Mode;
using Purpose = InputSummModel::Purpose;

TformAccounts::TformAccounts(ZKServerCore& core, TAccountSystem& accounts, Messenger& messenger,
                             Mode mode, QWidget* parent)
    : QDialog(parent),
      core_(core),
      messenger_(messenger),
      model_(core.gateway(), accounts, core.console(), mode),
      lvAccounts_(named(new QTreeWidget(this), "lvAccounts")),
      editFilterNumber_(named(new QLineEdit(this), "editFilterNumber")),
      editFilterName_(named(new QLineEdit(this), "editFilterName")),
      editAccountNumber_(named(new QLineEdit(this), "editAccountNumber")),
      editAccountName_(named(new QLineEdit(this), "editAccountName")),
      editAccountPass_(named(new QLineEdit(this), "editAccountPass")),
      editAccountEmail_(named(new QLineEdit(this), "editAccountEmail")),
      editAccountPhone_(named(new QLineEdit(this), "editAccountPhone")),
      cbAccountDisabled_(named(new QCheckBox(this), "cbAccountDisabled")),
      cbAccountBlocked_(named(new QCheckBox(this), "cbAccountBlocked")),
      cbAccountPrivileged_(named(new QCheckBox(this), "cbAccountPrivileged")),
      editPrivelegedDiscount_(named(new QLineEdit(this), "editPrivelegedDiscount")),
      editAccountZeroBalance_(named(new QLineEdit(this), "editAccountZeroBalance")),
      editOnBalance_(named(new QLineEdit(this), "editOnBalance")),
      editSummary_(named(new QLineEdit(this), "editSummary")),
      butAccountAdd_(named<QPushButton>(this, "butAccountAdd", QString())),
      butAccountEdit_(named<QPushButton>(this, "butAccountEdit", QString())),
      butAccountDelete_(named<QPushButton>(this, "butAccountDelete", QString())),
      butViewSecCodes_(named<QPushButton>(this, "butViewSecCodes", QString())),
      butGenerateSecCodes_(named<QPushButton>(this, "butGenerateSecCodes", QString())),
      butBalanceAdd_(named<QPushButton>(this, "butBalanceAdd", QString())),
      butBalanceRemove_(named<QPushButton>(this, "butBalanceRemove", QString())),
      follower_(
          core.gateway().changes(),
          // Not while the amount dialog or a question is open over the window.
          [this] { return onTop(*this); },
          [this](const QSet<QString>& parts) {
              // Pending edits are never replaced by a background reload; the save that follows may
              // then meet a newer version.
              if (!modified_ && (parts.contains(QLatin1String(changed::kAccounts)) ||
                                 parts.contains(ChangeFollower::kEverything))) {
                  showStored();
              }
          }) {
    setObjectName(QStringLiteral("formAccounts"));
    lvAccounts_->setColumnCount(2);
    lvAccounts_->setRootIsDecorated(false);
    lvAccounts_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvAccounts_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The numbers sort as texts, as the desk has always seen them: 1000 before 999.
    lvAccounts_->setSortingEnabled(true);
    lvAccounts_->sortByColumn(0, Qt::AscendingOrder);
    editAccountPass_->setEchoMode(QLineEdit::Password);
    // These fields show stored values only; applyRules still enables or disables them.
    for (QLineEdit* shown : {editAccountNumber_, editOnBalance_, editSummary_}) {
        shown->setReadOnly(true);
    }
    buildLayout();
    translateCaptions();

    for (QLineEdit* filter : {editFilterNumber_, editFilterName_}) {
        // Filters refill the list on every keystroke; a refill started by the code itself is
        // skipped.
        connect(filter, &QLineEdit::textChanged, this, [this] {
            if (!filling_) {
                fillList();
            }
        });
    }
    connect(lvAccounts_, &QTreeWidget::itemSelectionChanged, this, &TformAccounts::choose);
    for (QLineEdit* detail :
         {editAccountName_, editAccountPass_, editAccountEmail_, editAccountPhone_,
          editPrivelegedDiscount_, editAccountZeroBalance_}) {
        // textEdited fires only for typing, not for setText, so showAccount's filling never marks
        // the account as modified.
        connect(detail, &QLineEdit::textEdited, this, &TformAccounts::detailChanged);
    }
    for (QCheckBox* box : {cbAccountDisabled_, cbAccountPrivileged_}) {
        // clicked fires only on a user click, not on setChecked, for the same reason.
        connect(box, &QCheckBox::clicked, this, &TformAccounts::detailChanged);
    }
    // The blocked box gets its own handler because at the desk a click unblocks at once instead of
    // editing.
    connect(cbAccountBlocked_, &QCheckBox::clicked, this, &TformAccounts::blockedClicked);
    connect(butAccountAdd_, &QPushButton::clicked, this, &TformAccounts::addAccount);
    connect(butAccountEdit_, &QPushButton::clicked, this, &TformAccounts::saveAccount);
    connect(butAccountDelete_, &QPushButton::clicked, this, &TformAccounts::deleteAccount);
    connect(butViewSecCodes_, &QPushButton::clicked, this, &TformAccounts::viewCodes);
    connect(butGenerateSecCodes_, &QPushButton::clicked, this, &TformAccounts::renewCodes);
    connect(butBalanceAdd_, &QPushButton::clicked, this, [this] { moveMoney(Purpose::TopUp); });
    connect(butBalanceRemove_, &QPushButton::clicked, this,
            [this] { moveMoney(Purpose::PayBack); });
}

void TformAccounts::buildLayout() {
    auto* filter = named(new QGroupBox(this), "grpFilter");
    auto* filterGrid = new QGridLayout(filter);
    filterGrid->addWidget(named(new QLabel(filter), "lblFilterNumber"), 0, 0);
    filterGrid->addWidget(editFilterNumber_, 0, 1);
    filterGrid->addWidget(named(new QLabel(filter), "lblFilterName"), 1, 0);
    filterGrid->addWidget(editFilterName_, 1, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(filter);
    left->addWidget(lvAccounts_);

    auto* details = new QGridLayout;
    const std::pair<const char*, QWidget*> rows[] = {
        {"lblAccountNumber", editAccountNumber_}, {"lblAccountName", editAccountName_},
        {"lblAccountPass", editAccountPass_},     {"lblAccountEmail", editAccountEmail_},
        {"lblAccountPhone", editAccountPhone_},
    };
    // The edits take rows 0 to 4. The disabled box sits on row 5, blocked on 6, and privileged
    // with the percent field on 7. The money fields take rows 8 to 10, the discount label 11 and
    // the photo button 12, and row 13 takes the stretch.
    int row = 0;
    for (const auto& [label, edit] : rows) {
        details->addWidget(named(new QLabel(this), label), row, 0);
        details->addWidget(edit, row++, 1, 1, 2);
    }
    details->addWidget(cbAccountDisabled_, row++, 0, 1, 3);
    details->addWidget(cbAccountBlocked_, row++, 0, 1, 3);
    details->addWidget(cbAccountPrivileged_, row, 0, 1, 2);
    auto* percent = new QHBoxLayout;
    percent->addWidget(editPrivelegedDiscount_);
    percent->addWidget(new QLabel(QStringLiteral("%"), this));
    details->addLayout(percent, row++, 2);
    const std::pair<const char*, QWidget*> money[] = {
        {"lblAccountZeroBalance", editAccountZeroBalance_},
        {"lblOnBalance", editOnBalance_},
        {"lblAccountSummary", editSummary_},
    };
    for (const auto& [label, edit] : money) {
        details->addWidget(named(new QLabel(this), label), row, 0);
        details->addWidget(edit, row++, 1, 1, 2);
    }
    details->addWidget(named(new QLabel(this), "lblSummaryDiscount"), row++, 0, 1, 3);
    auto* photo = named<QPushButton>(this, "butPhoto", QString());
    // The photo button is never enabled.
    photo->setEnabled(false);
    details->addWidget(photo, row++, 0);
    details->setRowStretch(row, 1);

    auto* accountButtons = new QHBoxLayout;
    for (QPushButton* b : {butAccountAdd_, butAccountEdit_, butAccountDelete_, butViewSecCodes_,
                           butGenerateSecCodes_}) {
        accountButtons->addWidget(b);
    }
    auto* moneyButtons = new QHBoxLayout;
    moneyButtons->addWidget(butBalanceAdd_);
    moneyButtons->addWidget(butBalanceRemove_);
    moneyButtons->addStretch();
    auto* help = named<QPushButton>(this, "butHelp", QString());
    auto* close = named<QPushButton>(this, "butClose", QString());
    moneyButtons->addWidget(help);
    moneyButtons->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        OpenHelp(messenger_, QStringLiteral("/html/operator_actions_accounts.html"));
    });

    auto* grid = new QGridLayout(this);
    grid->addLayout(left, 0, 0);
    grid->addLayout(details, 0, 1);
    grid->addLayout(accountButtons, 1, 0, 1, 2);
    grid->addLayout(moneyButtons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    resize(760, 520);
}

void TformAccounts::showEvent(QShowEvent* event) {
    // Fills from the list as the accounts system holds it each time the dialog is shown.
    fillList();
    QDialog::showEvent(event);
}

void TformAccounts::translateCaptions() {
    setWindowTitle(Translate(objectName()));
    lvAccounts_->setHeaderLabels({Translate("colAccountNumber"), Translate("colAccountName")});
    translateByName(this);
    editAccountPass_->setPlaceholderText(Translate("AccountNoPassword"));
}

// Clearing and adding rows would fire selection changes; filling_ keeps choose quiet until the
// end. The final choose usually finds nothing selected and shows empty details, which is why
// showStored and selectNumber choose again afterwards.
void TformAccounts::fillList() {
    filling_ = true;
    lvAccounts_->clear();
    for (const AccountsWindowModel::Row& r :
         model_.rows(editFilterNumber_->text(), editFilterName_->text())) {
        new QTreeWidgetItem(lvAccounts_, {QString::number(r.number), r.name});
    }
    filling_ = false;
    choose();
}

void TformAccounts::choose() {
    if (filling_) {
        return;
    }
    modified_ = false;
    const QList<QTreeWidgetItem*> rows = lvAccounts_->selectedItems();
    // The number is read back from the row's text; 0 stands for no choice, which details() turns
    // into empty fields.
    chosen_ = rows.isEmpty() ? 0 : rows.first()->text(0).toInt();
    showAccount();
}

void TformAccounts::showAccount() {
    const AccountsWindowModel::Details d = model_.details(chosen_);
    // Setting texts and boxes fires signals, which the flag turns away from detailChanged and
    // blockedClicked.
    filling_ = true;
    editAccountNumber_->setText(d.number);
    editAccountName_->setText(d.name);
    editAccountPass_->setText(d.password);
    editAccountEmail_->setText(d.email);
    editAccountPhone_->setText(d.phone);
    cbAccountDisabled_->setChecked(d.disabled);
    cbAccountPrivileged_->setChecked(d.privileged);
    editPrivelegedDiscount_->setText(d.discount);
    cbAccountBlocked_->setChecked(d.blocked);
    editAccountZeroBalance_->setText(d.zeroBalance);
    editOnBalance_->setText(d.balance);
    editSummary_->setText(d.summary);
    // Kept with the details it came with, so a later change is checked against what the window
    // showed.
    shownVersion_ = d.version;
    filling_ = false;
    applyRules();
}

void TformAccounts::applyRules() {
    const AccountsWindowModel::Controls c =
        model_.controls({chosen_ != 0, modified_, cbAccountBlocked_->isChecked(),
                         cbAccountDisabled_->isChecked(), cbAccountPrivileged_->isChecked()});
    // An operator sees only the top-up button, Help and Close, since the top-up button is left out
    // of this list.
    for (QPushButton* b : {butAccountAdd_, butAccountEdit_, butAccountDelete_, butViewSecCodes_,
                           butGenerateSecCodes_, butBalanceRemove_}) {
        b->setVisible(c.managerButtonsVisible);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{
             editAccountName_, editAccountPass_, editAccountEmail_, editAccountPhone_,
             editAccountNumber_, editOnBalance_, editSummary_, editAccountZeroBalance_,
             cbAccountDisabled_, cbAccountPrivileged_, butAccountDelete_, butViewSecCodes_,
             butGenerateSecCodes_, butBalanceRemove_}) {
        w->setEnabled(c.detailsEnabled);
    }
    editPrivelegedDiscount_->setEnabled(c.discountEnabled);
    butAccountEdit_->setEnabled(c.saveEnabled);
    butBalanceAdd_->setEnabled(c.topUpEnabled);
    cbAccountBlocked_->setEnabled(c.blockedEnabled);
}

// Marks unsaved edits, which enables Save and holds off background reloads.
void TformAccounts::detailChanged() {
    if (filling_) {
        return;
    }
    modified_ = true;
    applyRules();
}

// A manager's click is just an edit. At the desk it asks and, on yes, unblocks in the database at
// once. Either way showAccount then resets the box to the stored state, so answering no ticks it
// again.
void TformAccounts::blockedClicked() {
    if (filling_ || chosen_ == 0) {
        return;
    }
    if (model_.mode() == Mode::Manager) {
        detailChanged();
        return;
    }
    if (messenger_.askYesNo(Translate("Warning"), Translate("AccountUnblockQuestion"))) {
        change([this](qint64 shown) { model_.unblock(chosen_, shown); });
    }
    // What the database now holds, unblocked or not.
    showAccount();
}

void TformAccounts::addAccount() {
    int number = 0;
    // guarded gives false when the work failed, and then nothing is added.
    if (!core_.guarded([&] { number = model_.add(); })) {
        return;
    }
    filling_ = true;
    // The new row is added without a name and without refilling the list; it shows the name only
    // after the next refill.
    new QTreeWidgetItem(lvAccounts_, {QString::number(number), QString()});
    filling_ = false;
    selectNumber(number);
}

void TformAccounts::saveAccount() {
    const AccountsWindowModel::Edits typed = edits();
    // The check runs before any write, so a refused edit stays in the fields to be corrected.
    const QString refusal = model_.refusalOf(chosen_, typed);
    if (!refusal.isEmpty()) {
        messenger_.showError(Translate("Warning"), refusal);
        return;
    }
    if (!change([&](qint64 shown) { model_.save(chosen_, shown, typed); })) {
        return;
    }
    const QList<QTreeWidgetItem*> rows = lvAccounts_->selectedItems();
    if (!rows.isEmpty()) {
        // Updates only the chosen row's name, from the account as read back, so the selection and
        // the filters stay as they are.
        rows.first()->setText(1, model_.details(chosen_).name);
    }
    modified_ = false;
    showAccount();
}

void TformAccounts::deleteAccount() {
    if (change([this](qint64 shown) { model_.remove(chosen_, shown); })) {
        // After a deletion the refill leaves nothing chosen.
        fillList();
    }
}

void TformAccounts::viewCodes() {
    QString card;
    if (core_.guarded([&] { card = model_.codesText(chosen_); })) {
        messenger_.showNotice(card, false, false);
    }
}

void TformAccounts::renewCodes() {
    if (!messenger_.askYesNo(Translate("Warning"), Translate("AccountCodesRenewQuestion"))) {
        return;
    }
    if (change([this](qint64 shown) { model_.renewCodes(chosen_, shown); })) {
        // The new codes are shown only after the change succeeded.
        viewCodes();
    }
}

void TformAccounts::moveMoney(Purpose purpose) {
    // Kept in a local so every step below acts on the same account.
    const int number = chosen_;
    if (purpose == Purpose::PayBack) {
        bool hasMoney = false;
        // A pay-back needs money on the account, checked against the stored balance before the
        // dialog opens.
        if (!core_.guarded([&] { hasMoney = model_.hasMoneyToReturn(number); })) {
            return;
        }
        if (!hasMoney) {
            messenger_.showError(Translate("Warning"), Translate("AccountNoMoney"));
            showAccount();
            return;
        }
    }
    // The amount dialog's model works on the same listed account as this window.
    TformInputSumm amount(core_, messenger_, model_.amountModel(number, purpose), this);
    if (amount.exec() == QDialog::Accepted) {
        const double sum = amount.amount();
        // A failed move is left to guarded; the reload below runs in either case.
        core_.guarded([&] {
            if (purpose == Purpose::TopUp) {
                model_.topUp(number, sum);
            } else {
                model_.payBack(number, sum);
            }
        });
    }
    // Whatever happened, the window shows what the database holds now.
    core_.guarded([&] { model_.reload(number); });
    modified_ = false;
    showAccount();
}

AccountsWindowModel::Edits TformAccounts::edits() const {
    AccountsWindowModel::Edits e;
    e.name = editAccountName_->text();
    e.password = editAccountPass_->text();
    e.email = editAccountEmail_->text();
    e.phone = editAccountPhone_->text();
    e.discount = editPrivelegedDiscount_->text();
    e.zeroBalance = editAccountZeroBalance_->text();
    e.disabled = cbAccountDisabled_->isChecked();
    e.blocked = cbAccountBlocked_->isChecked();
    e.privileged = cbAccountPrivileged_->isChecked();
    return e;
}

// Runs `work` with the version that was shown and passes writeAsShown a second callback. That
// callback drops pending edits and reloads everything. Returns what writeAsShown returns.
bool TformAccounts::change(const std::function<void(qint64 shownVersion)>& work) {
    return writeAsShown(
        core_, [&] { work(shownVersion_); },
        [this] {
            modified_ = false;
            showStored();
        });
}

void TformAccounts::showStored() {
    // Remembered first, because fillList resets the choice; if the account is gone, nothing ends
    // up chosen.
    const int number = chosen_;
    core_.guarded([this] { model_.reloadAll(); });
    fillList();
    selectNumber(number);
}

void TformAccounts::selectNumber(int number) {
    const QList<QTreeWidgetItem*> found =
        lvAccounts_->findItems(QString::number(number), Qt::MatchExactly, 0);
    lvAccounts_->clearSelection();
    if (!found.isEmpty()) {
        lvAccounts_->setCurrentItem(found.first());
    }
    // Called directly, because selecting may fire no selection change, for instance when the
    // number was not found and nothing was selected.
    choose();
}

void openAccountsWindow(ZKServerCore& core, TAccountSystem& accounts, Messenger& messenger,
                        Mode mode, QWidget* parent) {
    TformAccounts window(core, accounts, messenger, mode, parent);
    // Modal: the call returns only once the window is closed, and the window lives on this stack
    // frame.
    window.exec();
}

}  // namespace zk

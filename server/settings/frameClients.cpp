/*
 * The settings page for client accounts. The checkboxes and the two limit fields write at once
 * through store(); the discount buttons go through change(). Both hand their work to writeAsShown
 * with refresh as its second callback. refresh reads the model again under core_.guarded and
 * refills every control, ending in showTable, which fills the table and via chooseRow the discount
 * editors and buttons. filling_ keeps the page's own text and selection changes from counting as
 * edits, and modified_ marks discount fields typed in since a row was chosen.
 */
#include "settings/frameClients.h"

#include "accounts/frmAccounts.h"
#include "base/ValueText.h"
#include "core/ChangeFollower.h"
#include "core/Messenger.h"
#include "core/ShownWrite.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"
#include "settings/ReportList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace zk {

TframClients::TframClients(ZKServerCore& core, TAccountSystem& accounts, Messenger& messenger,
                           QWidget* parent)
    : SettingsPage(kClientsPage, parent),
      core_(core),
      accounts_(accounts),
      messenger_(messenger),
      model_(core.gateway(), accounts, core.clientOptions()),
      cbActive_(named(new QCheckBox(this), "cbActive")),
      cbAutoBlockComp_(named(new QCheckBox(this), "cbAutoBlockComp")),
      cbSecCodes_(named(new QCheckBox(this), "cbSecCodes")),
      editMinAddedSumma_(named(new QLineEdit(this), "editMinAddedSumma")),
      editWarningAddedSumma_(named(new QLineEdit(this), "editWarningAddedSumma")),
      lvTable_(reportList(this, "lvTable", 2)),
      editSumma_(named(new QLineEdit(this), "editSumma")),
      editDiscount_(named(new QLineEdit(this), "editDiscount")),
      butDiscountAdd_(named<QPushButton>(this, "butDiscountAdd", QString())),
      butDiscountUpdate_(named<QPushButton>(this, "butDiscountUpdate", QString())),
      butDiscountDel_(named<QPushButton>(this, "butDiscountDel", QString())),
      butGoAccounts_(named<QPushButton>(this, "butGoAccounts", QString())) {
    setObjectName(QStringLiteral("TframClients"));
    buildLayout();
    connect(cbActive_, &QCheckBox::clicked, this, &TframClients::activeClicked);
    connect(cbAutoBlockComp_, &QCheckBox::clicked, this,
            [this](bool on) { store([this, on] { model_.setAutoBlock(on); }); });
    connect(cbSecCodes_, &QCheckBox::clicked, this,
            [this](bool on) { store([this, on] { model_.setSecurityCodes(on); }); });
    // textEdited fires only on typing, not on refresh's setText, so filling the fields never
    // writes them back.
    connect(editMinAddedSumma_, &QLineEdit::textEdited, this,
            [this](const QString& typed) { store([this, typed] { model_.setMinAdded(typed); }); });
    connect(editWarningAddedSumma_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        store([this, typed] { model_.setWarningAdded(typed); });
    });
    connect(lvTable_, &QTreeWidget::itemSelectionChanged, this, &TframClients::chooseRow);
    // textChanged fires on setText too, so discountEdited checks filling_.
    connect(editSumma_, &QLineEdit::textChanged, this, &TframClients::discountEdited);
    connect(editDiscount_, &QLineEdit::textChanged, this, &TframClients::discountEdited);
    connect(butDiscountAdd_, &QPushButton::clicked, this, [this] {
        change([this] { return model_.add(editSumma_->text(), editDiscount_->text()); });
    });
    connect(butDiscountUpdate_, &QPushButton::clicked, this, [this] {
        // The row is taken at the click, before the work runs.
        const int row = selectedRowOf(lvTable_);
        change(
            [this, row] { return model_.update(row, editSumma_->text(), editDiscount_->text()); });
    });
    connect(butDiscountDel_, &QPushButton::clicked, this, [this] {
        const int row = selectedRowOf(lvTable_);
        change([this, row] {
            model_.remove(row);
            // An empty text means no refusal to show.
            return QString();
        });
    });
    connect(butGoAccounts_, &QPushButton::clicked, this, [this] {
        openAccountsWindow(core_, accounts_, messenger_, AccountsWindowModel::Mode::Manager, this);
    });
}

void TframClients::buildLayout() {
    auto* limits = named(new QGroupBox(this), "grpAddedSumma");
    auto* limitGrid = new QGridLayout(limits);
    limitGrid->addWidget(named(new QLabel(limits), "lblMinAddedSumma"), 0, 0);
    limitGrid->addWidget(editMinAddedSumma_, 0, 1);
    limitGrid->addWidget(named(new QLabel(limits), "lblWarningAddedSumma"), 1, 0);
    limitGrid->addWidget(editWarningAddedSumma_, 1, 1);

    auto* grid = new QGridLayout(this);
    grid->addWidget(cbActive_, 0, 0, 1, 3);
    grid->addWidget(cbAutoBlockComp_, 1, 0, 1, 3);
    grid->addWidget(cbSecCodes_, 2, 0, 1, 3);
    grid->addWidget(limits, 3, 0, 1, 3);
    grid->addWidget(lvTable_, 4, 0, 1, 3);
    grid->addWidget(named(new QLabel(this), "lblDiscountSumma"), 5, 0);
    grid->addWidget(editSumma_, 5, 1);
    grid->addWidget(butDiscountAdd_, 5, 2);
    grid->addWidget(named(new QLabel(this), "lblDiscountPercent"), 6, 0);
    grid->addWidget(editDiscount_, 6, 1);
    grid->addWidget(butDiscountUpdate_, 6, 2);
    grid->addWidget(butDiscountDel_, 7, 2);
    grid->addWidget(butGoAccounts_, 8, 0);
    // The table takes any extra height.
    grid->setRowStretch(4, 1);
}

void TframClients::refresh() {
    lvTable_->setHeaderLabels({Translate("colDiscountSumma"), Translate("colDiscountPercent")});
    translateByName(this);
    // The controls are filled from the model whatever the read did.
    core_.guarded([this] { model_.reread(); });
    const TAccountSystem& a = model_.accounts();
    cbActive_->setChecked(a.bEnabled);
    cbSecCodes_->setChecked(a.bUseSecurityCodes);
    cbAutoBlockComp_->setChecked(a.bBlockIfLogonFailed3times);
    editMinAddedSumma_->setText(FormatProcMoney(a.minAddedSumma));
    editWarningAddedSumma_->setText(FormatProcMoney(a.warningAddedSumma));
    showTable();
}

QStringList TframClients::shownParts() const {
    // Both the accounts and the options feed this page.
    return {QLatin1String(changed::kAccounts), QLatin1String(changed::kOptions)};
}

bool TframClients::hasUnsavedEdits() const {
    // Discount fields typed in but not yet added or updated count as unsaved too.
    return modified_ || SettingsPage::hasUnsavedEdits();
}

void TframClients::activeClicked(bool on) {
    // The notice shows only when the switch is turned on, and before anything is written.
    if (on) {
        messenger_.showNotice(Translate("AccountsIsTesting"), false, false);
    }
    // The model first, then the core's switch, then the options pushed to the clients.
    store([this, on] {
        model_.setActive(on);
        core_.setAccountSystemOn(on);
        core_.loaders().pushClientOptions();
    });
}

void TframClients::store(const std::function<void()>& change) {
    if (!writeAsShown(core_, change, [this] { refresh(); })) {
        // Half a change may be in force: show what the running system now holds.
        cbActive_->setChecked(model_.accounts().bEnabled);
        cbAutoBlockComp_->setChecked(model_.accounts().bBlockIfLogonFailed3times);
        cbSecCodes_->setChecked(model_.accounts().bUseSecurityCodes);
    }
}

void TframClients::showTable() {
    // Set while clearing and refilling, so the selection signals run no chooseRow halfway;
    // chooseRow runs once after.
    filling_ = true;
    lvTable_->clear();
    for (const DiscountRow& r : model_.rows()) {
        new QTreeWidgetItem(lvTable_, {FormatProcMoney(r.summary), QString::number(r.discount)});
    }
    filling_ = false;
    chooseRow();
}

void TframClients::chooseRow() {
    if (filling_) {
        return;
    }
    const int row = selectedRowOf(lvTable_);
    // The setText calls below fire textChanged, which discountEdited ignores under filling_;
    // modified_ is reset after, so a freshly chosen row counts as unedited.
    filling_ = true;
    editSumma_->setText(row < 0 ? QString() : FormatProcMoney(model_.rows()[row].summary));
    editDiscount_->setText(row < 0 ? QString() : QString::number(model_.rows()[row].discount));
    filling_ = false;
    modified_ = false;
    applyOffer();
}

void TframClients::applyOffer() {
    // The buttons follow the typed text, the selection and whether the fields were edited.
    const DiscountPageModel::Offer o = DiscountPageModel::offer(
        editSumma_->text(), editDiscount_->text(), selectedRowOf(lvTable_), modified_);
    butDiscountAdd_->setEnabled(o.add);
    butDiscountUpdate_->setEnabled(o.update);
    butDiscountDel_->setEnabled(o.remove);
}

void TframClients::discountEdited() {
    if (filling_) {
        return;
    }
    modified_ = true;
    applyOffer();
}

// A refusal text from the model is shown as a warning and leaves the table as it is; the table is
// refilled only when the write went through and nothing was refused. refusal is captured by
// reference, so work must run inside writeAsShown.
void TframClients::change(const std::function<QString()>& work) {
    QString refusal;
    const bool stored = writeAsShown(
        core_, [&] { refusal = work(); }, [this] { refresh(); });
    if (!refusal.isEmpty()) {
        messenger_.showError(Translate("Warning"), refusal);
    } else if (stored) {
        showTable();
    }
}

}  // namespace zk

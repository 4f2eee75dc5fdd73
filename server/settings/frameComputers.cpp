/*
 * Shows the club's computers as a four-column list, edits them through the fields below it, and
 * manages the club key file. Choosing a row copies it into the fields through chooseRow. Add,
 * Update and Delete hand a model call to change, which runs it through writeAsShown: on success it
 * redraws the list, and on refusal it rereads the list and chooses the same computer again by id.
 * filling_ marks the page's own writes to the fields, so edited_, which hasUnsavedEdits reads,
 * counts only what the user typed or ticked. The club key section is shown only when reading the
 * key's state does not throw DbError.
 */
#include "settings/frameComputers.h"

#include "core/ChangeFollower.h"
#include "core/ShownWrite.h"
#include "core/ZKServerCore.h"
#include "db/DbError.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"
#include "settings/ReportList.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace zk {

TframComputers::TframComputers(ZKServerCore& core, QWidget* parent)
    : SettingsPage(kComputersPage, parent),
      core_(core),
      model_(core.gateway()),
      clubKey_(core.gateway()),
      lvComps_(reportList(this, "lvComps", 4)),
      lblNumber_(named(new QLabel(this), "lblNumber")),
      lblIPaddr_(named(new QLabel(this), "lblIPaddr")),
      editNumber_(named(new QLineEdit(this), "editNumber")),
      editIPaddr_(named(new QLineEdit(this), "editIPaddr")),
      cbVip_(named(new QCheckBox(this), "cbVip")),
      cbSignedLink_(named(new QCheckBox(this), "cbSignedLink")),
      butAdd_(named<QPushButton>(this, "butAdd", QString())),
      butUpdate_(named<QPushButton>(this, "butUpdate", QString())),
      butDelete_(named<QPushButton>(this, "butDelete", QString())),
      lblClubKey_(named(new QLabel(this), "lblClubKey")),
      butMakeClubKey_(named<QPushButton>(this, "butMakeClubKey", QString())),
      butSaveClubKey_(named<QPushButton>(this, "butSaveClubKey", QString())),
      butDropClubKey_(named<QPushButton>(this, "butDropClubKey", QString())) {
    setObjectName(QStringLiteral("TframComputers"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(lvComps_, 0, 0, 1, 4);
    grid->addWidget(lblNumber_, 1, 0);
    grid->addWidget(editNumber_, 1, 1);
    grid->addWidget(lblIPaddr_, 2, 0);
    grid->addWidget(editIPaddr_, 2, 1);
    grid->addWidget(cbVip_, 3, 1);
    grid->addWidget(cbSignedLink_, 4, 1);
    grid->addWidget(butAdd_, 1, 3);
    grid->addWidget(butUpdate_, 2, 3);
    grid->addWidget(butDelete_, 3, 3);
    lblClubKey_->setWordWrap(true);
    grid->addWidget(lblClubKey_, 5, 0, 1, 4);
    grid->addWidget(butMakeClubKey_, 6, 1);
    grid->addWidget(butSaveClubKey_, 6, 2);
    grid->addWidget(butDropClubKey_, 6, 3);
    // Make and Save share writeClubKey and differ only in the dialog title and the ClubKeyModel
    // member they pass. Drop needs no file. In each case the key line is redrawn afterwards.
    connect(butMakeClubKey_, &QPushButton::clicked, this,
            [this] { writeClubKey(QStringLiteral("ClubKeyMake"), &ClubKeyModel::makeInto); });
    connect(butSaveClubKey_, &QPushButton::clicked, this,
            [this] { writeClubKey(QStringLiteral("ClubKeySave"), &ClubKeyModel::saveInto); });
    connect(butDropClubKey_, &QPushButton::clicked, this, [this] {
        core_.guarded([this] { clubKey_.drop(); });
        showClubKey();
    });
    // Both start off. Add waits for the fields to allow it, and Update waits for a row to be
    // chosen.
    butAdd_->setEnabled(false);
    butUpdate_->setEnabled(false);

    // Add is enabled by ComputersPageModel::addEnabled, judged on the two texts alone. A change
    // counts as an edit only when the page is not filling the fields itself. Once edited_ is set
    // it stays true until showList or chooseRow resets it.
    const auto addRule = [this] {
        butAdd_->setEnabled(
            ComputersPageModel::addEnabled(editNumber_->text(), editIPaddr_->text()));
        edited_ = edited_ || !filling_;
    };
    connect(editNumber_, &QLineEdit::textChanged, this, addRule);
    connect(editIPaddr_, &QLineEdit::textChanged, this, addRule);
    for (QCheckBox* box : {cbVip_, cbSignedLink_}) {
        connect(box, &QCheckBox::toggled, this, [this] { edited_ = edited_ || !filling_; });
    }
    connect(lvComps_, &QTreeWidget::itemClicked, this, &TframComputers::chooseRow);
    connect(butAdd_, &QPushButton::clicked, this, [this] {
        change([this] {
            model_.add(editNumber_->text(), editIPaddr_->text(), cbVip_->isChecked(),
                       cbSignedLink_->isChecked());
        });
    });
    connect(butUpdate_, &QPushButton::clicked, this, [this] {
        // Update and Delete do nothing without a chosen row. The row index is read at click time
        // and captured into the work.
        const int row = selectedRow();
        if (row >= 0) {
            change([this, row] {
                model_.update(row, editNumber_->text(), editIPaddr_->text(), cbVip_->isChecked(),
                              cbSignedLink_->isChecked());
            });
        }
    });
    connect(butDelete_, &QPushButton::clicked, this, [this] {
        const int row = selectedRow();
        if (row >= 0) {
            change([this, row] { model_.remove(row); });
        }
    });
}

// The chosen computer's id is taken before the write; with no row chosen it is 0. If writeAsShown
// calls showStored, the reread list can choose the same computer by id even when its row moved. On
// success showList clears the fields and the choice.
void TframComputers::change(const std::function<void()>& work) {
    const int row = selectedRow();
    const int id = row < 0 ? 0 : model_.rows()[row].id;
    const auto showStored = [this, id] {
        core_.guarded([this] { model_.reread(); });
        showList();
        chooseRowOf(lvComps_, rowOfId(model_.rows(), id));
    };
    if (writeAsShown(core_, work, showStored)) {
        showList();
    }
}

QStringList TframComputers::shownParts() const {
    return {QLatin1String(changed::kComputers)};
}

// Edits typed on this page are added to whatever the base page counts as unsaved.
bool TframComputers::hasUnsavedEdits() const {
    return edited_ || SettingsPage::hasUnsavedEdits();
}

// Texts are set on every refresh, so a language change shows too. The list is then reread and
// redrawn, which also empties the fields and resets edited_.
void TframComputers::refresh() {
    lvComps_->setHeaderLabels({Translate(QStringLiteral("Number")), Translate(QStringLiteral("IP")),
                               Translate(QStringLiteral("VIP")),
                               Translate(QStringLiteral("SignedLink"))});
    lblNumber_->setText(Translate(QStringLiteral("Number")));
    lblIPaddr_->setText(Translate(QStringLiteral("IP")));
    cbVip_->setText(Translate(QStringLiteral("VIP")));
    cbSignedLink_->setText(Translate(QStringLiteral("SignedLink")));
    cbSignedLink_->setToolTip(Translate(QStringLiteral("SignedLinkHint")));
    butAdd_->setText(Translate(QStringLiteral("Add")));
    butUpdate_->setText(Translate(QStringLiteral("Update")));
    butDelete_->setText(Translate(QStringLiteral("Delete")));
    butMakeClubKey_->setText(Translate(QStringLiteral("ClubKeyMake")));
    butSaveClubKey_->setText(Translate(QStringLiteral("ClubKeySave")));
    butDropClubKey_->setText(Translate(QStringLiteral("ClubKeyDrop")));
    core_.guarded([this] { model_.reread(); });
    showList();
    showClubKey();
}

// set stays false and keeper stays true unless isSet throws. A DbError hides the key line and its
// three buttons.
void TframComputers::showClubKey() {
    bool set = false;
    bool keeper = true;
    try {
        set = clubKey_.isSet();
    } catch (const DbError&) {
        // Only the management keeps the key; the others see the marks alone.
        keeper = false;
    }
    lblClubKey_->setVisible(keeper);
    butMakeClubKey_->setVisible(keeper);
    butSaveClubKey_->setVisible(keeper);
    butDropClubKey_->setVisible(keeper);
    lblClubKey_->setText(
        Translate(set ? QStringLiteral("ClubKeySet") : QStringLiteral("ClubKeyNotSet")));
    // Save and Drop need a key to exist. Make stays enabled whenever it is visible.
    butSaveClubKey_->setEnabled(set);
    butDropClubKey_->setEnabled(set);
}

void TframComputers::writeClubKey(const QString& titleKey,
                                  void (ClubKeyModel::*write)(const QString&)) {
    // An empty path means the dialog was cancelled, and nothing is written. The line is redrawn
    // either way.
    const QString path =
        QFileDialog::getSaveFileName(this, Translate(titleKey), QStringLiteral("zelkar-club.key"));
    if (!path.isEmpty()) {
        core_.guarded([&] { (clubKey_.*write)(path); });
    }
    showClubKey();
}

void TframComputers::showList() {
    // filling_ keeps the clearing and unticking below from counting as edits. The fields end empty
    // and edited_ false, and Update and Delete stay off until a row is clicked.
    filling_ = true;
    lvComps_->clear();
    for (const TComputer& r : model_.rows()) {
        new QTreeWidgetItem(lvComps_,
                            {QString::number(r.number), r.ip, ComputersPageModel::vipText(r.vip),
                             ComputersPageModel::signedLinkText(r.signedLink)});
    }
    butDelete_->setEnabled(false);
    butUpdate_->setEnabled(false);
    editNumber_->clear();
    editIPaddr_->clear();
    cbVip_->setChecked(false);
    cbSignedLink_->setChecked(false);
    filling_ = false;
    edited_ = false;
}

int TframComputers::selectedRow() const {
    return selectedRowOf(lvComps_);
}

void TframComputers::chooseRow() {
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    // The index maps straight into model_.rows() because the list holds one item per row in the
    // same order.
    const TComputer& r = model_.rows()[row];
    filling_ = true;
    butDelete_->setEnabled(true);
    butUpdate_->setEnabled(true);
    editNumber_->setText(QString::number(r.number));
    editIPaddr_->setText(r.ip);
    cbVip_->setChecked(r.vip);
    cbSignedLink_->setChecked(r.signedLink);
    filling_ = false;
    edited_ = false;
}

}  // namespace zk

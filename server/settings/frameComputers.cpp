#include "settings/frameComputers.h"

#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"
#include "settings/ReportList.h"

#include <QCheckBox>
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
      lvComps_(reportList(this, "lvComps", 4)),
      lblNumber_(named(new QLabel(this), "lblNumber")),
      lblIPaddr_(named(new QLabel(this), "lblIPaddr")),
      editNumber_(named(new QLineEdit(this), "editNumber")),
      editIPaddr_(named(new QLineEdit(this), "editIPaddr")),
      cbVip_(named(new QCheckBox(this), "cbVip")),
      cbSignedLink_(named(new QCheckBox(this), "cbSignedLink")),
      butAdd_(named<QPushButton>(this, "butAdd", QString())),
      butUpdate_(named<QPushButton>(this, "butUpdate", QString())),
      butDelete_(named<QPushButton>(this, "butDelete", QString())) {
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
    butAdd_->setEnabled(false);
    butUpdate_->setEnabled(false);

    const auto addRule = [this] {
        butAdd_->setEnabled(
            ComputersPageModel::addEnabled(editNumber_->text(), editIPaddr_->text()));
    };
    connect(editNumber_, &QLineEdit::textChanged, this, addRule);
    connect(editIPaddr_, &QLineEdit::textChanged, this, addRule);
    connect(lvComps_, &QTreeWidget::itemClicked, this, &TframComputers::chooseRow);
    connect(butAdd_, &QPushButton::clicked, this, [this] {
        if (core_.guarded([this] {
                model_.add(editNumber_->text(), editIPaddr_->text(), cbVip_->isChecked(),
                           cbSignedLink_->isChecked());
            })) {
            showList();
        }
    });
    connect(butUpdate_, &QPushButton::clicked, this, [this] {
        const int row = selectedRow();
        if (row >= 0) {
            if (core_.guarded([this, row] {
                    model_.update(row, editNumber_->text(), editIPaddr_->text(),
                                  cbVip_->isChecked(), cbSignedLink_->isChecked());
                })) {
                showList();
            }
        }
    });
    connect(butDelete_, &QPushButton::clicked, this, [this] {
        const int row = selectedRow();
        if (row >= 0) {
            if (core_.guarded([this, row] { model_.remove(row); })) {
                showList();
            }
        }
    });
}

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
    core_.guarded([this] { model_.reread(); });
    showList();
}

void TframComputers::showList() {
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
}

int TframComputers::selectedRow() const {
    return selectedRowOf(lvComps_);
}

void TframComputers::chooseRow() {
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    const TComputer& r = model_.rows()[row];
    butDelete_->setEnabled(true);
    butUpdate_->setEnabled(true);
    editNumber_->setText(QString::number(r.number));
    editIPaddr_->setText(r.ip);
    cbVip_->setChecked(r.vip);
    cbSignedLink_->setChecked(r.signedLink);
}

}  // namespace zk

/*
 * A settings page that switches the traffic module on, lists TCP port mappings and sets the price
 * per megabyte, all held in TrafficPageModel. Every write goes through the change lambda, which
 * wraps writeAsShown with refresh as its second callback; the mapping list is rebuilt only when a
 * write returns true. applyOffer keeps the add and delete buttons in step with the three typed
 * texts and the selected row, and runs again whenever either changes.
 */
#include "settings/frameTraffic.h"

#include "core/ChangeFollower.h"
#include "core/ShownWrite.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"
#include "settings/ReportList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace zk {

TframeTraffic::TframeTraffic(ZKServerCore& core, QWidget* parent)
    : SettingsPage(kTrafficPage, parent),
      core_(core),
      model_(core.gateway(), core.options()),
      cbActive_(named(new QCheckBox(this), "cbActive")),
      memoActiveInfo_(named(new QPlainTextEdit(this), "memoActiveInfo")),
      gbTCPMappings_(named(new QGroupBox(this), "gbTCPMappings")),
      lblReadyMappings_(named(new QLabel(gbTCPMappings_), "lblReadyMappings")),
      lvMappings_(reportList(gbTCPMappings_, "lvMappings", 4)),
      editListenPort_(named(new QLineEdit(gbTCPMappings_), "editListenPort")),
      editMappedIP_(named(new QLineEdit(gbTCPMappings_), "editMappedIP")),
      editMappedPort_(named(new QLineEdit(gbTCPMappings_), "editMappedPort")),
      butAddMapping_(named<QPushButton>(gbTCPMappings_, "butAddMapping", QString())),
      butDeleteMapping_(named<QPushButton>(gbTCPMappings_, "butDeleteMapping", QString())),
      gbTrafPrice_(named(new QGroupBox(this), "gbTrafPrice")),
      lblBytInMB_(named(new QLabel(gbTrafPrice_), "lblBytInMB")),
      cbVarMB_(named(new QComboBox(gbTrafPrice_), "cbVarMB")),
      lbl1MBPrice_(named(new QLabel(gbTrafPrice_), "lbl1MBPrice")),
      editMBPrice_(named(new QLineEdit(gbTrafPrice_), "editMBPrice")),
      lblMoney_(named(new QLabel(gbTrafPrice_), "lblMoney")) {
    setObjectName(QStringLiteral("TframeTraffic"));
    memoActiveInfo_->setReadOnly(true);
    memoActiveInfo_->setMaximumHeight(60);
    lvMappings_->setColumnHidden(0, true);  // the id goes with the row, unseen
    // The combo's index is what setMegabyte receives and megabyteIndex returns, so the list order
    // must stay the model's.
    cbVarMB_->addItems(TrafficPageModel::megabyteSizes());

    auto* mappings = new QGridLayout(gbTCPMappings_);
    mappings->addWidget(lblReadyMappings_, 0, 0, 1, 3);
    mappings->addWidget(lvMappings_, 1, 0, 1, 3);
    mappings->addWidget(editListenPort_, 2, 0);
    mappings->addWidget(editMappedIP_, 2, 1);
    mappings->addWidget(editMappedPort_, 2, 2);
    mappings->addWidget(butAddMapping_, 3, 1);
    mappings->addWidget(butDeleteMapping_, 3, 2);
    auto* price = new QGridLayout(gbTrafPrice_);
    price->addWidget(lblBytInMB_, 0, 0);
    price->addWidget(cbVarMB_, 0, 1);
    price->addWidget(lbl1MBPrice_, 1, 0);
    price->addWidget(editMBPrice_, 1, 1);
    price->addWidget(lblMoney_, 1, 2);
    auto* grid = new QGridLayout(this);
    grid->addWidget(cbActive_, 0, 0);
    grid->addWidget(memoActiveInfo_, 1, 0);
    grid->addWidget(gbTCPMappings_, 2, 0);
    grid->addWidget(gbTrafPrice_, 3, 0);

    // Typing in any mapping field, or changing the selection, only re-decides which mapping
    // buttons are enabled.
    for (QLineEdit* edit : {editListenPort_, editMappedIP_, editMappedPort_}) {
        connect(edit, &QLineEdit::textChanged, this, &TframeTraffic::applyOffer);
    }
    connect(lvMappings_, &QTreeWidget::itemSelectionChanged, this, &TframeTraffic::applyOffer);
    // What changed meanwhile is shown as stored; the typed texts stay after any other refusal,
    // so a refused mapping can be corrected.
    const auto change = [this](const std::function<void()>& work) {
        return writeAsShown(core_, work, [this] { refresh(); });
    };
    // Qt emits clicked, activated and textEdited only for the operator's actions, not when refresh
    // sets the box, combo or text, so filling the page writes nothing back.
    connect(cbActive_, &QCheckBox::clicked, this,
            [this, change](bool on) { change([&] { model_.setActive(on); }); });
    connect(cbVarMB_, &QComboBox::activated, this,
            [this, change](int index) { change([&] { model_.setMegabyte(index); }); });
    connect(editMBPrice_, &QLineEdit::textEdited, this,
            [this, change](const QString& typed) { change([&] { model_.setPrice(typed); }); });
    connect(butAddMapping_, &QPushButton::clicked, this, [this, change] {
        // Only a write that returns true clears the three texts and rebuilds the list from the
        // model.
        if (change([this] {
                model_.add(editListenPort_->text(), editMappedIP_->text(), editMappedPort_->text());
            })) {
            for (QLineEdit* edit : {editListenPort_, editMappedIP_, editMappedPort_}) {
                edit->clear();
            }
            showList();
        }
    });
    connect(butDeleteMapping_, &QPushButton::clicked, this, [this, change] {
        // The selected row index goes to remove as it is; applyOffer decides whether delete can be
        // clicked.
        const int row = selectedRowOf(lvMappings_);
        if (change([this, row] { model_.remove(row); })) {
            showList();
        }
    });
}

QStringList TframeTraffic::shownParts() const {
    return {QLatin1String(changed::kMappings), QLatin1String(changed::kOptions)};
}

bool TframeTraffic::hasUnsavedEdits() const {
    // Any typed mapping text counts as an unsaved edit, whether or not it could be added.
    return !editListenPort_->text().isEmpty() || !editMappedIP_->text().isEmpty() ||
           !editMappedPort_->text().isEmpty() || SettingsPage::hasUnsavedEdits();
}

void TframeTraffic::refresh() {
    lblBytInMB_->setText(Translate("TrafficByteInMB"));
    lbl1MBPrice_->setText(Translate("lbl1MBPrice"));
    lblReadyMappings_->setText(Translate("lblReadyMappings"));
    gbTCPMappings_->setTitle(Translate("gbTCPMappings"));
    butAddMapping_->setText(Translate("Add"));
    butDeleteMapping_->setText(Translate("Delete"));
    gbTrafPrice_->setTitle(Translate("TrafficCost"));
    cbActive_->setText(Translate("ZKICActivate"));
    memoActiveInfo_->setPlainText(Translate("infoModuleActivateOn"));
    lvMappings_->setHeaderLabels({QString(), Translate("TrafficListenPort"),
                                  Translate("TrafficMappedIp"), Translate("TrafficMappedPort")});
    editListenPort_->setPlaceholderText(Translate("TrafficListenPort"));
    editMappedIP_->setPlaceholderText(Translate("TrafficMappedIp"));
    editMappedPort_->setPlaceholderText(Translate("TrafficMappedPort"));
    // The currency from the core's options stands after the price field.
    lblMoney_->setText(core_.options().Currency);
    // refresh drops any half-typed mapping, including when it runs after a refusal.
    editListenPort_->clear();
    editMappedIP_->clear();
    editMappedPort_->clear();
    // The tick is set inside the guarded call together with the reread; the combo and price below
    // use model_ after it.
    core_.guarded([this] {
        model_.reread();
        cbActive_->setChecked(model_.active());
    });
    cbVarMB_->setCurrentIndex(model_.megabyteIndex());
    // The price field's change signals are blocked while its text is set from the model.
    const QSignalBlocker quiet(editMBPrice_);
    editMBPrice_->setText(model_.priceText());
    showList();
}

void TframeTraffic::showList() {
    lvMappings_->clear();
    // Column 0, which is hidden, holds each mapping's id next to its ports and address.
    for (const TMapping& m : model_.mappings()) {
        new QTreeWidgetItem(lvMappings_, {QString::number(m.id), QString::number(m.listenport),
                                          m.mappedip, QString::number(m.mappedport)});
    }
    // Clearing the list dropped the selection, so the buttons are decided again.
    applyOffer();
}

void TframeTraffic::applyOffer() {
    // The model decides both buttons from the three texts and the selected row alone.
    const TrafficPageModel::Offer o =
        TrafficPageModel::offer(editListenPort_->text(), editMappedIP_->text(),
                                editMappedPort_->text(), selectedRowOf(lvMappings_));
    butAddMapping_->setEnabled(o.add);
    butDeleteMapping_->setEnabled(o.remove);
}

}  // namespace zk

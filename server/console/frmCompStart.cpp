/*
 * Starts a session on a free computer. Every operator input (tariff row, duration edit, hour and
 * minute menus, typed sum, post-pay box) calls one CompStartModel setter and then showModel.
 * showModel rewrites every control from the model inside the showing_ guard, so the signals those
 * writes raise are not fed back as input. A one-second timer calls tick, and OK calls the model's
 * accept. Either one can close the dialog with Rejected when the computer can no longer be
 * started.
 */
#include "console/frmCompStart.h"

#include "base/zkcommon.h"
#include "console/MoneyTyping.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>

namespace zk {
namespace {

// Builds a translated label and gives it an object name, so it can be found by name.
QLabel* label(QWidget* parent, const char* name, const char* key) {
    auto* l = named(new QLabel(Translate(key), parent), name);
    return l;
}

}  // namespace

TformCompStart::TformCompStart(ZKServerCore& core, TClub& club, int computerId, QWidget* parent)
    : QDialog(parent),
      core_(core),
      model_(club, core.options(), computerId),
      lvTarifs_(named(new QListWidget(this), "lvTarifs")),
      dtpStart_(named(new QDateTimeEdit(this), "dtpStart")),
      dtpStop_(named(new QDateTimeEdit(this), "dtpStop")),
      editMoney_(named(new QLineEdit(this), "editMoney")),
      dtpTimeLength_(named(new QTimeEdit(this), "dtpTimeLength")),
      butHours_(named(new QPushButton(this), "butHours")),
      butMinutes_(named(new QPushButton(this), "butMinutes")),
      popupHours_(named(new QMenu(this), "PopupHours")),
      popupMinuts_(named(new QMenu(this), "PopupMinuts")),
      editComputer_(named(new QLineEdit(this), "editComputer")),
      cbPostPay_(named(new QCheckBox(this), "cbPostPay")),
      cmbClients_(named(new QComboBox(this), "cmbClients")),
      butOk_(named(new QPushButton(QStringLiteral("OK"), this), "butOk")),
      butCancel_(named(new QPushButton(this), "butCancel")),
      timer_(named(new QTimer(this), "timerFrmCompStart")) {
    setObjectName(QStringLiteral("formCompStart"));
    // Start and stop are outputs of the model, so they only display.
    for (QDateTimeEdit* picker : {dtpStart_, dtpStop_}) {
        picker->setDisplayFormat(QStringLiteral("d MMMM HH:mm:ss"));
        picker->setEnabled(false);
    }
    dtpTimeLength_->setDisplayFormat(QStringLiteral("HH:mm"));
    QFont big = editMoney_->font();
    // Doubles the money field's font size; for example, 9 pt becomes 18 pt.
    big.setPointSize(big.pointSize() * 2);
    editMoney_->setFont(big);
    editComputer_->setEnabled(false);
    cmbClients_->addItem(Translate(QStringLiteral("Guest")));
    butOk_->setDefault(true);
    // Each preset is parsed as H:mm and passed in minutes: "1:30" becomes 1 × 60 + 30 = 90.
    for (const char* hours : {"1:00", "1:30", "2:00", "2:30", "3:00", "3:30", "4:00"}) {
        const QString text = QLatin1String(hours);
        const QTime length = QTime::fromString(text, QStringLiteral("H:mm"));
        popupHours_->addAction(text, this, [this, length] {
            model_.chooseLength(length.hour() * 60 + length.minute());
            showModel();
        });
    }
    // Minute presets are passed as their number; for example, "25" chooses 25 minutes.
    for (const char* minutes : {"10", "15", "20", "25", "30", "35", "40", "45", "50", "55"}) {
        const QString text = QLatin1String(minutes);
        popupMinuts_->addAction(text, this, [this, text] {
            model_.chooseLength(text.toInt());
            showModel();
        });
    }
    butHours_->setMenu(popupHours_);
    butMinutes_->setMenu(popupMinuts_);

    auto* form = new QFormLayout;
    form->addRow(label(this, "lblComputer", "Computer"), editComputer_);
    form->addRow(label(this, "lblStart", "lblStartDate"), dtpStart_);
    form->addRow(label(this, "lblStop", "lblEndDate"), dtpStop_);
    auto* duration = new QHBoxLayout;
    duration->addWidget(dtpTimeLength_);
    duration->addWidget(butHours_);
    duration->addWidget(butMinutes_);
    form->addRow(label(this, "lblTimeLength", "lblTimeLength"), duration);
    form->addRow(label(this, "lblSumma", "lblSumma"), editMoney_);
    form->addRow(nullptr, cbPostPay_);
    form->addRow(cmbClients_);
    // The client box holds only the Guest entry and stays hidden; showEvent resets it to that
    // entry.
    cmbClients_->hide();
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addLayout(buttonRow(butOk_, butCancel_));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lvTarifs_);
    layout->addLayout(right);

    connect(timer_, &QTimer::timeout, this, &TformCompStart::tick);
    // Both a click and a row change go to chooseItem. fillTariffs blocks the list's signals while
    // it rebuilds it, so only the operator's choices reach the model.
    connect(lvTarifs_, &QListWidget::itemClicked, this, &TformCompStart::chooseItem);
    connect(lvTarifs_, &QListWidget::currentRowChanged, this, &TformCompStart::chooseItem);
    // Typed sums reach the model through this callback; showEvent resets the helper on every show.
    typing_ = new MoneyTyping(editMoney_, [this] {
        model_.typeMoney(editMoney_->text());
        showModel();
    });
    connect(dtpTimeLength_, &QTimeEdit::timeChanged, this, [this](const QTime& length) {
        // showModel sets this edit itself; the guard keeps that write from being read back as a
        // chosen length.
        if (!showing_) {
            model_.chooseLength(length.hour() * 60 + length.minute());
            showModel();
        }
    });
    connect(cbPostPay_, &QCheckBox::toggled, this, [this](bool ticked) {
        if (!showing_) {
            model_.setPostPay(ticked);
            showModel();
            // Unticking post-pay returns focus to the sum field.
            if (!ticked) {
                editMoney_->setFocus();
            }
        }
    });
    connect(butOk_, &QPushButton::clicked, this, &TformCompStart::tryAccept);
    connect(butCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

TDateTime TformCompStart::now() const {
    // The dialog's times all come from the gateway's server time, not the local clock.
    return core_.gateway().ServerNow();
}

void TformCompStart::showEvent(QShowEvent* event) {
    setResult(QDialog::Rejected);
    setWindowTitle(Translate(QStringLiteral("formCompStartCaption")));
    // The four buttons take their captions from their object names. The cast holds because each
    // entry is a button or a check box.
    for (QWidget* w :
         std::initializer_list<QWidget*>{butHours_, butMinutes_, cbPostPay_, butCancel_}) {
        static_cast<QAbstractButton*>(w)->setText(Translate(w->objectName()));
    }
    typing_->reset();
    cmbClients_->setCurrentIndex(0);
    // The model is opened before the list is filled and the computer name is shown, because the
    // items, the current row and the name all come from the opened model.
    model_.open(now());
    fillTariffs();
    editComputer_->setText(model_.computerName());
    showModel();
    QDialog::showEvent(event);
    editMoney_->setFocus();
    // Started after the first showModel, so the first tick comes a second after the dialog
    // appears.
    timer_->start(1000);
}

void TformCompStart::fillTariffs() {
    // Without the blocker, clearing and refilling would emit currentRowChanged and call chooseItem
    // on a half-built list.
    const QSignalBlocker blocker(lvTarifs_);
    lvTarifs_->clear();
    for (const CompStartModel::Item& item : model_.items()) {
        lvTarifs_->addItem(item.text);
    }
    // The row the model chooses is selected while signals are still blocked, so selecting it does
    // not count as an operator choice.
    lvTarifs_->setCurrentRow(model_.currentItem());
}

void TformCompStart::tick() {
    // A false tick means the session can no longer be started here. The timer is stopped before
    // rejecting, so no later tick runs.
    if (!model_.tick(now())) {
        timer_->stop();
        reject();
        return;
    }
    showModel();
}

void TformCompStart::chooseItem() {
    if (!showing_) {
        model_.chooseItem(lvTarifs_->currentRow(), now());
        showModel();
    }
}

void TformCompStart::showModel() {
    // Restores the previous value on exit, so in a nested call showing_ stays true until the outer
    // call ends.
    const QScopedValueRollback<bool> showing(showing_, true);
    dtpStart_->setDateTime(model_.start().toQDateTime());
    dtpStop_->setDateTime(model_.stop().toQDateTime());
    // Seconds become a time of day: 5400 s is 5,400,000 ms, shown as 01:30.
    dtpTimeLength_->setTime(QTime::fromMSecsSinceStartOfDay(model_.lengthSeconds() * 1000));
    // Rewriting the text the operator is typing would move the caret.
    if (editMoney_->text() != model_.moneyText()) {
        editMoney_->setText(model_.moneyText());
    }
    editMoney_->setEnabled(model_.moneyEnabled());
    dtpTimeLength_->setEnabled(model_.lengthEnabled());
    butHours_->setEnabled(model_.lengthButtonsEnabled());
    butMinutes_->setEnabled(model_.lengthButtonsEnabled());
    cbPostPay_->setEnabled(model_.postPayEnabled());
    // Written inside the guard, so the toggled signal it may raise does not call setPostPay.
    cbPostPay_->setChecked(model_.postPayTicked());
    butOk_->setEnabled(model_.okEnabled());
}

void TformCompStart::tryAccept() {
    // ComputerTaken closes as Cancel does, Refused leaves the dialog open with refreshed controls,
    // and Accepted closes with OK.
    switch (model_.accept(now())) {
        case CompStartModel::Outcome::ComputerTaken:
            timer_->stop();
            reject();
            return;
        case CompStartModel::Outcome::Refused:
            showModel();
            // With no UI attached, a refusal shows only through the refreshed controls.
            if (ServerUi* ui = core_.ui()) {
                ui->showNotice(model_.refusal(), false, false);
            }
            return;
        case CompStartModel::Outcome::Accepted:
            timer_->stop();
            accept();
            return;
    }
}

}  // namespace zk

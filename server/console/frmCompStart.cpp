#include "frmCompStart.h"

#include "DialogParts.h"
#include "MoneyTyping.h"
#include "TClub.h"
#include "TariffEngine.h"
#include "ZKServerCore.h"
#include "ZKlangutils.h"
#include "zkcommon.h"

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
#include <QTimer>

namespace zk {
namespace {

constexpr int kTariffRole = Qt::UserRole;
constexpr int kPacketRole = Qt::UserRole + 1;

QLabel* label(QWidget* parent, const char* name, const char* key) {
    auto* l = named(new QLabel(Translate(key), parent), name);
    return l;
}

double lengthOf(const QTime& t) {
    return (t.hour() * 60 + t.minute()) / 1440.0;
}

}  // namespace

TformCompStart::TformCompStart(ZKServerCore& core, TClub& club, int computerId, QWidget* parent)
    : QDialog(parent),
      core_(core),
      club_(club),
      computerId_(computerId),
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
    for (QDateTimeEdit* picker : {dtpStart_, dtpStop_}) {
        picker->setDisplayFormat(QStringLiteral("d MMMM HH:mm:ss"));
        picker->setEnabled(false);
    }
    dtpTimeLength_->setDisplayFormat(QStringLiteral("HH:mm"));
    QFont big = editMoney_->font();
    big.setPointSize(big.pointSize() * 2);
    editMoney_->setFont(big);
    editComputer_->setEnabled(false);
    cmbClients_->addItem(Translate(QStringLiteral("Guest")));
    butOk_->setDefault(true);
    for (const char* hours : {"1:00", "1:30", "2:00", "2:30", "3:00", "3:30", "4:00"}) {
        const QString text = QLatin1String(hours);
        popupHours_->addAction(text, this, [this, text] { durationChosen(text); });
    }
    for (const char* minutes : {"10", "15", "20", "25", "30", "35", "40", "45", "50", "55"}) {
        const QString text = QLatin1String(minutes);
        popupMinuts_->addAction(text, this,
                                [this, text] { durationChosen(QStringLiteral("0:") + text); });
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
    cmbClients_->hide();
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addLayout(buttonRow(butOk_, butCancel_));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lvTarifs_);
    layout->addLayout(right);

    connect(timer_, &QTimer::timeout, this, &TformCompStart::tick);
    connect(lvTarifs_, &QListWidget::itemClicked, this, &TformCompStart::chooseItem);
    connect(lvTarifs_, &QListWidget::currentRowChanged, this, &TformCompStart::chooseItem);
    typing_ = new MoneyTyping(editMoney_, [this] {
        moneyIsInput_ = true;
        recompute();
    });
    connect(dtpTimeLength_, &QTimeEdit::timeChanged, this, [this] {
        if (!guard_) {
            moneyIsInput_ = false;
            recompute();
        }
    });
    connect(cbPostPay_, &QCheckBox::toggled, this, [this] {
        if (!guard_) {
            recompute();
        }
    });
    connect(butOk_, &QPushButton::clicked, this, &TformCompStart::tryAccept);
    connect(butCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

bool TformCompStart::computerTaken() const {
    return club_.ComputersGetIndex(computerId_).busy;
}

double TformCompStart::minimum() const {
    return core_.options().StartMoneyMinimum;
}

void TformCompStart::showEvent(QShowEvent* event) {
    setResult(QDialog::Rejected);
    setWindowTitle(Translate(QStringLiteral("formCompStartCaption")));
    for (QWidget* w :
         std::initializer_list<QWidget*>{butHours_, butMinutes_, cbPostPay_, butCancel_}) {
        static_cast<QAbstractButton*>(w)->setText(Translate(w->objectName()));
    }
    saved_.reset();
    butOk_->setEnabled(false);
    pending_ = TSession{};
    guard_ = true;
    moneyIsInput_ = true;
    editMoney_->clear();
    typing_->reset();
    cmbClients_->setCurrentIndex(0);
    editComputer_->setText(ComputerDisplayName(club_.ComputersGetIndex(computerId_)));
    dtpTimeLength_->setTime(QTime(0, 0));
    const TOptions& o = core_.options();
    cbPostPay_->setEnabled(!o.OnlyPrePayMode);
    cbPostPay_->setChecked(!o.OnlyPrePayMode && o.PostPayMode);
    guard_ = false;
    fillTariffs();
    QDialog::showEvent(event);
    editMoney_->setFocus();
    tick();
    timer_->start(1000);
}

void TformCompStart::fillTariffs() {
    lvTarifs_->blockSignals(true);
    lvTarifs_->clear();
    const TDateTime now = core_.gateway().ServerNow();
    const TariffTable& tariffs = club_.tariffs();
    for (int i = 1; i < tariffs.count(); ++i) {
        const TTarif& t = tariffs.at(i);
        auto* item = new QListWidgetItem(t.name, lvTarifs_);
        item->setData(kTariffRole, t.id);
        item->setData(kPacketRole, 0);
        for (const TTarifVariants& v : t.variants) {
            if (PacketOnSale(v, now)) {
                auto* packet = new QListWidgetItem(t.name + u'-' + v.name, lvTarifs_);
                packet->setData(kTariffRole, t.id);
                packet->setData(kPacketRole, v.id);
            }
        }
    }
    lvTarifs_->blockSignals(false);
    if (lvTarifs_->count() > 0) {
        lvTarifs_->setCurrentRow(0);
        chooseItem();
    }
}

void TformCompStart::tick() {
    if (computerTaken()) {
        timer_->stop();
        reject();
        return;
    }
    if (!pending_.isPacket()) {
        guard_ = true;
        start_ = core_.gateway().ServerNow();
        dtpStart_->setDateTime(start_.toQDateTime());
        guard_ = false;
    }
    recompute();
}

void TformCompStart::chooseItem() {
    QListWidgetItem* item = lvTarifs_->currentItem();
    if (!item) {
        return;
    }
    const TTarif& tariff = club_.TarifsGetIndex(item->data(kTariffRole).toInt());
    const int packet = item->data(kPacketRole).toInt();
    const bool vip = club_.ComputersGetIndex(computerId_).vip;
    const bool wasGuarded = guard_;
    guard_ = true;
    if (packet != 0) {
        if (!saved_) {
            saved_ = SavedState{cbPostPay_->isEnabled(), cbPostPay_->isChecked(),
                                editMoney_->isEnabled(), editMoney_->text()};
            cbPostPay_->setChecked(false);
            cbPostPay_->setEnabled(false);
        }
        pending_.description = PacketName(tariff, packet);
        pending_.idTarif = tariff.id;
        pending_.whole = packet;
        pending_.postpay = 0;
        timer_->stop();
        const TDateTime now = core_.gateway().ServerNow();
        const double day =
            now.dateOnly().value - (PacketStartedYesterday(tariff, packet, now) ? 1 : 0);
        const TDateTime end{day + PacketStart(tariff, packet) + PacketLength(tariff, packet)};
        dtpTimeLength_->setTime(
            QTime::fromMSecsSinceStartOfDay(SecondsOf(PacketLength(tariff, packet)) * 1000));
        stop_ = end;
        dtpStop_->setDateTime(end.toQDateTime());
        start_ = now;
        dtpStart_->setDateTime(now.toQDateTime());
        editMoney_->setText(moneyText(PacketPrice(tariff, core_.options(), packet, vip)));
        for (QWidget* w :
             std::initializer_list<QWidget*>{editMoney_, dtpTimeLength_, butHours_, butMinutes_}) {
            w->setEnabled(false);
        }
    } else {
        if (saved_) {
            cbPostPay_->setEnabled(saved_->postPayEnabled);
            cbPostPay_->setChecked(saved_->postPayTicked);
            editMoney_->setEnabled(saved_->moneyEnabled);
            editMoney_->setText(saved_->money);
            saved_.reset();
        }
        for (QWidget* w : std::initializer_list<QWidget*>{dtpTimeLength_, butHours_, butMinutes_}) {
            w->setEnabled(!pending_.isPostpay());
        }
        pending_.idTarif = tariff.id;
        pending_.whole = 0;
        pending_.description.clear();
        if (isVisible()) {
            timer_->start(1000);
        }
    }
    guard_ = wasGuarded;
    if (packet == 0 && isVisible()) {
        tick();
    } else {
        recompute();
    }
}

void TformCompStart::recompute() {
    const bool wasGuarded = guard_;
    guard_ = true;
    const TComputer& computer = club_.ComputersGetIndex(computerId_);
    pending_.idComp = computer.id;
    pending_.start = start_;
    if (!pending_.isPacket()) {
        stop_ = start_ + lengthOf(dtpTimeLength_->time());
        dtpStop_->setDateTime(stop_.toQDateTime());
    }
    pending_.stop = stop_;
    if (!pending_.isPacket()) {
        if (cbPostPay_->isChecked() && !pending_.isPostpay()) {
            pending_.postpay = 1;
            editMoney_->setText(QString::number(core_.options().MaximumTrustPostPay, 'g', 15));
            for (QWidget* w : std::initializer_list<QWidget*>{editMoney_, butHours_, butMinutes_}) {
                w->setEnabled(false);
            }
            moneyIsInput_ = true;
        } else if (!cbPostPay_->isChecked() && pending_.isPostpay()) {
            for (QWidget* w : std::initializer_list<QWidget*>{editMoney_, butHours_, butMinutes_}) {
                w->setEnabled(true);
            }
            editMoney_->clear();
            editMoney_->setFocus();
            moneyIsInput_ = true;
            pending_.postpay = 0;
        }
    }
    pending_.idClients = 0;
    const TTarif* tariff = club_.tariffs().byId(pending_.idTarif);
    if (pending_.isPacket() || !tariff) {
        pending_.payed = ParseMoney(editMoney_->text());
    } else if (moneyIsInput_) {
        const QString text = editMoney_->text();
        pending_.payed =
            text.isEmpty() || text == u'0' || text == QLatin1String("0.") ? 0.0 : ParseMoney(text);
        const double length =
            TimeForMoney(*tariff, core_.options(), computer.vip, pending_.payed, pending_.start);
        dtpTimeLength_->setTime(QTime::fromMSecsSinceStartOfDay(SecondsOf(length) * 1000));
        stop_ = pending_.start + length;
        pending_.stop = stop_;
        dtpStop_->setDateTime(stop_.toQDateTime());
    } else {
        const double cost = RoundMoney(
            tariff->roundmoney, 1,
            CostOfSpan(*tariff, core_.options(), computer.vip, pending_.stop, pending_.start));
        editMoney_->setText(moneyText(cost));
        pending_.payed = ParseMoney(editMoney_->text());
    }
    pending_.summa = pending_.payed;
    pending_.started = pending_.start;
    const QTime length = dtpTimeLength_->time();
    butOk_->setEnabled(length.hour() != 0 || length.minute() != 0);
    guard_ = wasGuarded;
}

void TformCompStart::durationChosen(const QString& hoursAndMinutes) {
    moneyIsInput_ = false;
    guard_ = true;
    dtpTimeLength_->setTime(QTime::fromString(hoursAndMinutes, QStringLiteral("H:mm")));
    guard_ = false;
    recompute();
}

void TformCompStart::tryAccept() {
    tick();
    if (computerTaken()) {
        return;  // the tick has closed the dialog
    }
    const double sum = ParseMoney(editMoney_->text());
    const TOptions& o = core_.options();
    const char* key = nullptr;
    double limit = 0;
    if (sum < o.StartMoneyMinimum) {
        key = "ErrorCompStart1";
        limit = o.StartMoneyMinimum;
    } else if (sum > o.StartMoneyMaximum) {
        key = "ErrorCompStart2";
        limit = o.StartMoneyMaximum;
    }
    if (key) {
        if (ServerUi* ui = core_.ui()) {
            ui->showNotice(
                Translate(key) + u' ' + QString::number(limit, 'g', 15) + u' ' + o.Currency, false,
                false);
        }
        return;
    }
    timer_->stop();
    accept();
}

}  // namespace zk

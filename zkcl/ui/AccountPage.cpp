/*
 * Builds the customer's account form and keeps it in step with the engine's ClientView. render()
 * stores the view in shown_, refills the tariff list only when its names changed, and recomputes
 * the cost line, the refusal and the buttons from shown_ and the current row. A chosen packet (a
 * name in the view's packets) hides the sum, asks its price once through askCost with an empty
 * sum, and enables buyPacket only once that packet's price is in the view. Any other tariff needs
 * a typed sum and emits askCost or order with it.
 */
#include "ui/AccountPage.h"

#include "ui/PlainLabel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace zk::cl {

AccountPage::AccountPage(const ClientTexts& texts, QWidget* parent)
    : QWidget(parent),
      texts_(texts),
      lblName_(plainLabel(QStringLiteral("lblName"), this)),
      lblBalance_(plainLabel(QStringLiteral("lblBalance"), this)),
      lblDiscount_(plainLabel(QStringLiteral("lblDiscount"), this)),
      lwTariffs_(new QListWidget(this)),
      edSum_(new QLineEdit(this)),
      butCost_(new QPushButton(texts.askCost, this)),
      lblCost_(plainLabel(QStringLiteral("lblCost"), this)),
      lblRefusal_(plainLabel(QStringLiteral("lblRefusal"), this)),
      butOrder_(new QPushButton(texts.order, this)),
      form_(new QFormLayout) {
    setObjectName(QStringLiteral("frmAccount"));
    // Without this attribute a plain QWidget does not paint the background its style sheet gives
    // it.
    setAttribute(Qt::WA_StyledBackground);
    lwTariffs_->setObjectName(QStringLiteral("lwTariffs"));
    lwTariffs_->setMaximumHeight(160);
    edSum_->setObjectName(QStringLiteral("edSum"));
    // Up to seven digits, then optionally a dot or a comma and up to two decimals; sum() turns the
    // comma into a dot.
    edSum_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{1,7}([.,]\\d{0,2})?")), edSum_));
    butCost_->setObjectName(QStringLiteral("butCost"));
    butOrder_->setObjectName(QStringLiteral("butOrder"));
    auto* butLeave = new QPushButton(texts.leave, this);
    butLeave->setObjectName(QStringLiteral("butLeave"));

    form_->addRow(texts.account, lblName_);
    form_->addRow(texts.balance, lblBalance_);
    form_->addRow(texts.discount, lblDiscount_);
    form_->addRow(texts.tariff, lwTariffs_);
    form_->addRow(texts.sum, edSum_);
    lblRefusal_->setWordWrap(true);
    lblRefusal_->setStyleSheet(QStringLiteral("color: #ffb040; font-weight: bold;"));
    // A line of its own: a packet's window and price take more than the room beside a button.
    lblCost_->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(butCost_);
    buttons->addStretch(1);
    buttons->addWidget(butOrder_);
    buttons->addWidget(butLeave);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form_);
    layout->addWidget(lblCost_);
    layout->addLayout(buttons);
    layout->addWidget(lblRefusal_);

    // A new row can switch between packet and tariff, so the cost line, the buttons and the
    // packet's price request all follow it.
    connect(lwTariffs_, &QListWidget::currentRowChanged, this, [this] {
        lblCost_->setText(costText());
        updateButtons();
        askPacketPrice();
    });
    connect(edSum_, &QLineEdit::textChanged, this, &AccountPage::updateButtons);
    connect(butCost_, &QPushButton::clicked, this,
            [this] { Q_EMIT askCost(chosenTariff(), sum()); });
    // Enter in the sum field acts as the cost button, and does nothing while that button is
    // disabled.
    connect(edSum_, &QLineEdit::returnPressed, butCost_, &QPushButton::click);
    connect(butOrder_, &QPushButton::clicked, this, [this] {
        // One button buys a packet at its shown price or orders a tariff with the typed sum;
        // updateButtons keeps it disabled for a packet without a price.
        if (packetChosen()) {
            Q_EMIT buyPacket();
        } else {
            Q_EMIT order(chosenTariff(), sum());
        }
    });
    connect(butLeave, &QPushButton::clicked, this, &AccountPage::leave);
    updateButtons();
}

void AccountPage::render(const ClientView& view) {
    // Stored first: refilling the list below changes the row, and that row's handler reads shown_.
    shown_ = view;
    lblName_->setText(QStringLiteral("%1 (%2)").arg(view.accountName, view.accountNumber));
    lblBalance_->setText(view.balance);
    lblDiscount_->setText(texts_.percentOff.arg(view.discount));
    form_->setRowVisible(lblDiscount_, view.discount > 0);
    QStringList shown;
    for (int i = 0; i < lwTariffs_->count(); ++i) {
        shown << lwTariffs_->item(i)->text();
    }
    // Refilling only on a real change keeps the customer's choice, and with it avoids a row change
    // and a price request on every render.
    if (shown != view.tariffs) {
        const QString chosen = chosenTariff();
        lwTariffs_->clear();
        lwTariffs_->addItems(view.tariffs);
        const auto again = lwTariffs_->findItems(chosen, Qt::MatchExactly);
        // The earlier choice is found again by its text, else the first row is taken: with [A, B,
        // C] and B chosen, a new list [B, D] selects row 0, B again.
        lwTariffs_->setCurrentRow(again.isEmpty() ? 0 : lwTariffs_->row(again.first()));
    }
    lblCost_->setText(costText());
    // A refusal shows only when the view carries a reason; texts_.refusal picks the client's
    // wording for it.
    lblRefusal_->setText(view.refusal.reason.isEmpty() ? QString() : texts_.refusal(view.refusal));
    lblRefusal_->setVisible(!view.refusal.reason.isEmpty());
    updateButtons();
    // The view may bring a new packet set, so the request is checked again; askedPacket_ keeps it
    // from repeating.
    askPacketPrice();
}

// Starts a fresh visit: clearing askedPacket_ lets the next askPacketPrice ask again even for the
// packet chosen before.
void AccountPage::begin() {
    edSum_->clear();
    lblCost_->clear();
    askedPacket_.clear();
    edSum_->setFocus();
}

QString AccountPage::chosenTariff() const {
    const QListWidgetItem* item = lwTariffs_->currentItem();
    return item ? item->text() : QString();
}

QString AccountPage::sum() const {
    // The comma the validator allows goes out as a dot: "12,5" becomes "12.5".
    return edSum_->text().replace(u',', u'.');
}

QString AccountPage::costText() const {
    // A packet's window and price show beside that packet only, what a sum buys beside a tariff.
    const ClientView& v = shown_;
    const QString moment = QStringLiteral("dd.MM HH:mm");
    QString text;
    // Without a valid end time the server has given no cost to show.
    if (!v.costEnd.isValid()) {
        return text;
    }
    // A priced packet shows its window and price; a tariff view without a price shows until when
    // the sum lasts; an unpriced packet, or a tariff view carrying a price, shows nothing.
    if (packetPriced()) {
        text = texts_.packetOffer.arg(v.costStart.toString(moment), v.costEnd.toString(moment),
                                      v.costPrice);
    } else if (!packetChosen() && v.costPrice.isEmpty()) {
        text = texts_.buysUntil.arg(v.costEnd.toString(moment));
    }
    // The discount is added only to a text already shown, as in "Until 18:00, 10% off".
    if (!text.isEmpty() && v.costDiscount > 0) {
        text += QStringLiteral(", ") + texts_.percentOff.arg(v.costDiscount);
    }
    return text;
}

bool AccountPage::packetChosen() const {
    return shown_.packets.contains(chosenTariff());
}

bool AccountPage::packetPriced() const {
    // Only the price shown for this very packet is bought.
    return packetChosen() && shown_.costFor == chosenTariff() && !shown_.costPrice.isEmpty();
}

void AccountPage::updateButtons() {
    const bool packet = packetChosen();
    // A packet needs no sum, so its row and the cost button are hidden.
    form_->setRowVisible(edSum_, !packet);
    butCost_->setVisible(!packet);
    if (packet) {
        // Until its price comes, a packet's button reads as a plain order and stays disabled.
        butOrder_->setText(packetPriced() ? texts_.buyFor.arg(shown_.costPrice) : texts_.order);
        butOrder_->setEnabled(packetPriced());
        return;
    }
    // A tariff is costed or ordered only with a row chosen and a sum typed, which may still be a
    // partial one such as "12.".
    const bool ready = !chosenTariff().isEmpty() && !edSum_->text().isEmpty();
    butCost_->setEnabled(ready);
    butOrder_->setText(texts_.order);
    butOrder_->setEnabled(ready);
}

void AccountPage::askPacketPrice() {
    const QString chosen = chosenTariff();
    if (!packetChosen()) {
        // Leaving packets forgets the last one asked, so coming back to it asks again.
        askedPacket_.clear();
    } else if (chosen != askedPacket_) {
        askedPacket_ = chosen;
        Q_EMIT askCost(chosen, QString());
    }
}

}  // namespace zk::cl

#pragma once

#include "core/ClientView.h"
#include "ui/ClientTexts.h"

#include <QWidget>

class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zk::cl {

// The logged-on customer's screen: balance, discount, the tariffs on offer, what a sum buys,
// the order, and why the server refused one. A packet needs no sum: chosen, it shows its window
// and price, and its order button buys it at that price.
class AccountPage : public QWidget {
    Q_OBJECT
public:
    AccountPage(const ClientTexts& texts, QWidget* parent = nullptr);

    void render(const ClientView& view);
    void begin();

Q_SIGNALS:
    void askCost(const QString& tariff, const QString& sum);
    void order(const QString& tariff, const QString& sum);
    void buyPacket();
    void leave();

private:
    QString chosenTariff() const;
    bool packetChosen() const;
    // A packet is chosen and the server gave its price.
    bool packetPriced() const;
    QString costText() const;
    QString sum() const;
    void updateButtons();
    // Asks the chosen packet's price once, as soon as it is chosen.
    void askPacketPrice();

    const ClientTexts& texts_;
    QLabel* lblName_;
    QLabel* lblBalance_;
    QLabel* lblDiscount_;
    QListWidget* lwTariffs_;
    QLineEdit* edSum_;
    QPushButton* butCost_;
    QLabel* lblCost_;
    QLabel* lblRefusal_;
    QPushButton* butOrder_;
    QFormLayout* form_;
    ClientView shown_;
    QString askedPacket_;
};

}  // namespace zk::cl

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
// the order, and why the server refused one.
class AccountPage : public QWidget {
    Q_OBJECT
public:
    AccountPage(const ClientTexts& texts, QWidget* parent = nullptr);

    void render(const ClientView& view);
    void begin();

Q_SIGNALS:
    void askCost(const QString& tariff, const QString& sum);
    void order(const QString& tariff, const QString& sum);
    void leave();

private:
    QString chosenTariff() const;
    QString sum() const;
    void updateButtons();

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
};

}  // namespace zk::cl

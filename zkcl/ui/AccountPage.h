#pragma once

#include "core/ClientView.h"
#include "ui/ClientTexts.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zk::cl {

// The logged-on customer's screen: balance, the tariffs on offer, what a sum buys, the order.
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
    QListWidget* lwTariffs_;
    QLineEdit* edSum_;
    QPushButton* butCost_;
    QLabel* lblCost_;
    QPushButton* butOrder_;
};

}  // namespace zk::cl

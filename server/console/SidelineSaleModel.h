#pragma once

#include "core/TSideline.h"

#include <QString>
#include <QVector>

namespace zk {

class Gateway;
class TConsole;

// What the selling dialog decides, without its widgets: the goods listed under the code filter,
// the chosen item, the quantity, the total, and whether and what pressing sell sells. Only an item
// the operator can see chosen is ever sold.
class SidelineSaleModel {
public:
    static constexpr int kMinQuantity = 1;
    static constexpr int kMaxQuantity = 100;

    SidelineSaleModel(QVector<TGoods> catalogue, QString currency);

    // An empty filter lists the whole catalogue with nothing chosen. Any other text lists only the
    // first item whose code is the text read as a whole number (0 when it is none), and chooses it.
    void setFilter(const QString& text);
    // A row of rows(), or -1 for none.
    void choose(int row);
    // Kept within kMinQuantity and kMaxQuantity.
    void setQuantity(int quantity);

    const QVector<TGoods>& rows() const { return rows_; }
    int chosenRow() const { return chosen_; }
    int quantity() const { return quantity_; }
    bool sellEnabled() const { return chosen_ >= 0; }
    // Quantity times price with two decimals, a space and the currency; empty with nothing chosen.
    QString totalText() const;
    // Why pressing sell now would sell nothing; empty when it sells the chosen item.
    QString refusal() const;
    // The event list's note of the sale of the chosen item.
    QString eventText() const;

    // Records the sale of the chosen item and notes it in the event list once the database has
    // taken it. Throws std::invalid_argument with refusal() when nothing is chosen, DbError when
    // the database refuses the sale (and nothing is noted then).
    void sell(Gateway& gateway, TSideline& sideline, TConsole& console) const;

private:
    QVector<TGoods> catalogue_;
    QString currency_;
    QString filter_;
    QVector<TGoods> rows_;
    int chosen_ = -1;
    int quantity_ = kMinQuantity;
};

}  // namespace zk

#pragma once

#include "core/TSideline.h"

#include <optional>

namespace zk {

class Gateway;

// The goods catalogue as the settings page edits it, through the server's own list, so that a
// change is in force at once. The page keeps the list as it read it, whatever reads the server's
// list meanwhile: a change carries the version of the goods the page showed.
class GoodsPageModel {
public:
    struct Offer {
        bool add = false;
        bool update = false;
        bool remove = false;
        friend bool operator==(const Offer&, const Offer&) = default;
    };

    GoodsPageModel(Gateway& gateway, TSideline& sideline)
        : gateway_(gateway), sideline_(sideline) {}

    void reread();
    const QVector<TGoods>& items() const { return items_; }
    Offer offer(const QString& name, const QString& price, int selectedRow) const;

    // A typed price with "." or "," as the separator; nothing when it is no sum of money.
    static std::optional<double> priceOf(const QString& typed);

    // A price that is no sum throws std::invalid_argument with a text for the manager; the
    // database's refusals throw DbError, DbError::changedSinceRead when the goods in that row
    // changed or went since the list was read. The list is read again after each change.
    void add(const QString& name, const QString& price);
    void update(int row, const QString& name, const QString& price);
    void remove(int row);

private:
    static double requirePrice(const QString& typed);

    Gateway& gateway_;
    TSideline& sideline_;
    QVector<TGoods> items_;
};

}  // namespace zk

#pragma once

#include "core/TSideline.h"

#include <optional>

namespace zk {

class Gateway;

// The goods catalogue as the settings page edits it: the server's own list, so that a change
// is in force at once.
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
    const QVector<TGoods>& items() const { return sideline_.items(); }
    Offer offer(const QString& name, const QString& price, int selectedRow) const;

    // A typed price with "." or "," as the separator; nothing when it is no sum of money.
    static std::optional<double> priceOf(const QString& typed);

    // A price that is no sum throws std::invalid_argument with a text for the manager; the
    // database's refusals throw DbError. The list is read again after each change.
    void add(const QString& name, const QString& price);
    void update(int row, const QString& name, const QString& price);
    void remove(int row);

private:
    static double requirePrice(const QString& typed);

    Gateway& gateway_;
    TSideline& sideline_;
};

}  // namespace zk

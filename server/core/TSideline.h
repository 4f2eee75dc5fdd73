#pragma once

#include <QString>
#include <QVector>

namespace zk {

class Gateway;

// One item of the goods catalogue the desk sells.
struct TGoods {
    int id = 0;
    QString name;
    double price = 0;
    qint64 version = 0;  // of the row as read; a change of the item gives it back
};

// The server's copy of the goods catalogue, loaded at logon and after every change on the goods
// page. The database holds the catalogue and checks every change.
class TSideline {
public:
    void LoadGoods(Gateway& gateway);
    // The name is stored through SanitizeText; the list is read again afterwards. A change or
    // removal is of the item as it was read: when it changed or went since, the database
    // refuses it (DbError::changedSinceRead) and nothing is read again.
    void AddGoods(Gateway& gateway, const QString& name, double price);
    void UpdateGoods(Gateway& gateway, const TGoods& shown, const QString& newName,
                     double newPrice);
    void DeleteGoods(Gateway& gateway, const TGoods& shown);
    // The price of the first item with exactly this name; 0 when there is none.
    double PriceOf(const QString& name) const;
    // Records the sale at the server's present moment and at the price the desk showed. When the
    // goods changed or went meanwhile the database sells nothing; the catalogue is read anew and
    // the DbError goes on.
    void SellGoods(Gateway& gateway, const TGoods& goods, int count);

    // The longest goods name the database takes.
    static constexpr int kNameMaxLength = 100;

    const QVector<TGoods>& items() const { return items_; }
    int count() const { return int(items_.size()); }

private:
    QVector<TGoods> items_;
};

}  // namespace zk

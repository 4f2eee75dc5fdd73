#pragma once

#include <QString>
#include <QVector>

namespace zk {

class DbError;
class Gateway;

// One item of the goods catalogue the desk sells.
struct TGoods {
    int id = 0;
    QString name;
    double price = 0;
};

// The server's copy of the goods catalogue, loaded at logon and after every change on the goods
// page. The database holds the catalogue and checks every change.
class TSideline {
public:
    void LoadGoods(Gateway& gateway);
    // The name is stored through SanitizeText; the list is read again afterwards.
    void AddGoods(Gateway& gateway, const QString& name, double price);
    void UpdateGoods(Gateway& gateway, const QString& oldName, const QString& newName,
                     double newPrice);
    void DeleteGoods(Gateway& gateway, const QString& name);
    // The price of the first item with exactly this name; 0 when there is none.
    double PriceOf(const QString& name) const;
    // Records the sale at the server's present moment and at the price the desk showed. When the
    // goods changed or went meanwhile the database sells nothing; the catalogue is read anew and
    // the DbError goes on.
    void SellGoods(Gateway& gateway, const TGoods& goods, int count);
    // The database refused a sale because the goods are no longer as the desk showed them.
    static bool CatalogueChanged(const DbError& error);

    // The longest goods name the database takes.
    static constexpr int kNameMaxLength = 100;

    const QVector<TGoods>& items() const { return items_; }
    int count() const { return int(items_.size()); }

private:
    QVector<TGoods> items_;
};

}  // namespace zk

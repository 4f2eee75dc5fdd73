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
    // Records the sale at the server's present moment; the database keeps the item's name and
    // price as they are now.
    void SellGoods(Gateway& gateway, const QString& name, int count);

    // The longest goods name the database takes.
    static constexpr int kNameMaxLength = 100;

    const QVector<TGoods>& items() const { return items_; }
    int count() const { return int(items_.size()); }

private:
    QVector<TGoods> items_;
};

}  // namespace zk

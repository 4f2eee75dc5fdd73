/*
 * Keeps the server's copy of the goods catalogue in step with the database. Each change goes
 * through a stored procedure and, only when that call returns, the whole list is read again with
 * LoadGoods; an exception from the procedure skips the reload. Update and delete name the item by
 * the name it had when read and pass its version, so the database can refuse a row that changed
 * since. A sale sends the name, count, server time and shown price.
 */
#include "core/TSideline.h"

#include "base/zkcommon.h"
#include "gateway/Gateway.h"

namespace zk {

void TSideline::LoadGoods(Gateway& gateway) {
    // Cleared before the query, so a read that throws leaves the list empty rather than holding
    // the old items.
    items_.clear();
    const ResultSet rows = gateway.OpenQuery(ProcCall(QStringLiteral("ServicesBaseSelect")));
    for (int r = 0; r < rows.rowCount(); ++r) {
        items_.append(
            {int(rows.integer(r, QStringLiteral("id"))), rows.text(r, QStringLiteral("name")),
             rows.number(r, QStringLiteral("price")), rows.integer(r, QStringLiteral("version"))});
    }
}

void TSideline::AddGoods(Gateway& gateway, const QString& name, double price) {
    gateway.ExecProc(ProcCall(QStringLiteral("ServicesBaseAdd"))
                         .text(QStringLiteral("goods"), SanitizeText(name))
                         .money(QStringLiteral("price"), price));
    LoadGoods(gateway);
}

void TSideline::UpdateGoods(Gateway& gateway, const TGoods& shown, const QString& newName,
                            double newPrice) {
    gateway.ExecProc(ProcCall(QStringLiteral("ServicesBaseUpdate"))
                         .text(QStringLiteral("oldgoods"), shown.name)
                         .text(QStringLiteral("newgoods"), SanitizeText(newName))
                         .money(QStringLiteral("newprice"), newPrice)
                         .bigInteger(QStringLiteral("version"), shown.version));
    LoadGoods(gateway);
}

void TSideline::DeleteGoods(Gateway& gateway, const TGoods& shown) {
    gateway.ExecProc(ProcCall(QStringLiteral("ServicesBaseDelete"))
                         .text(QStringLiteral("goods"), shown.name)
                         .bigInteger(QStringLiteral("version"), shown.version));
    LoadGoods(gateway);
}

void TSideline::SellGoods(Gateway& gateway, const TGoods& goods, int count) {
    try {
        gateway.ExecProc(ProcCall(QStringLiteral("ServiceToSell"))
                             .text(QStringLiteral("goods"), goods.name)
                             .integer(QStringLiteral("count"), count)
                             .dateTime(QStringLiteral("now"), gateway.ServerNow())
                             .money(QStringLiteral("price"), goods.price));
    } catch (const DbError& error) {
        // Only a refusal over goods that changed or went reloads the list, so the desk then shows
        // the current catalogue; every DbError is rethrown either way.
        if (error.changedSinceRead()) {
            LoadGoods(gateway);
        }
        throw;
    }
}

// A linear search in read order, so with duplicate names the first item's price wins.
double TSideline::PriceOf(const QString& name) const {
    for (const TGoods& g : items_) {
        if (g.name == name) {
            return g.price;
        }
    }
    return 0;
}

}  // namespace zk

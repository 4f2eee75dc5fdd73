/*
 * Edits the goods through the running `TSideline` and copies its item list into `items_` after
 * each load or change, so row indices refer to the list as last copied. `offer` looks the typed
 * name up in that copy and compares prices with `compareMoney`. `add` and `update` check the price
 * through `requirePrice`, which throws before anything is sent.
 */
#include "settings/GoodsPageModel.h"

#include "base/MoneyCompare.h"
#include "gateway/Gateway.h"
#include "lang/ZKlangutils.h"

#include "base/zkcommon.h"

#include <stdexcept>

namespace zk {

void GoodsPageModel::reread() {
    sideline_.LoadGoods(gateway_);
    items_ = sideline_.items();
}

std::optional<double> GoodsPageModel::priceOf(const QString& typed) {
    const std::optional<double> value = MoneyOf(typed);
    // A negative sum is refused just like text that is no sum.
    return value && *value >= 0 ? value : std::nullopt;
}

GoodsPageModel::Offer GoodsPageModel::offer(const QString& name, const QString& price,
                                            int selectedRow) const {
    Offer o;
    o.remove = selectedRow >= 0;
    const TGoods* listed = nullptr;
    for (const TGoods& g : items()) {
        // The first goods whose name matches exactly decide the comparison.
        if (g.name == name) {
            listed = &g;
            break;
        }
    }
    const std::optional<double> typed = priceOf(price);
    // For example, if "Tea" is listed at 1.50, typing "1.5" gives no difference and no update,
    // while typing "2" offers one. Add is offered only for a name not in the list.
    const bool differs = !listed || !typed || compareMoney(*typed, listed->price) != 0;
    const bool filled = !name.isEmpty() && !price.isEmpty();
    o.add = filled && !listed;
    o.update = selectedRow >= 0 && filled && differs;
    return o;
}

double GoodsPageModel::requirePrice(const QString& typed) {
    const std::optional<double> price = priceOf(typed);
    if (!price) {
        throw std::invalid_argument(Translate(QStringLiteral("ErrGoodsPrice")).toStdString());
    }
    return *price;
}

void GoodsPageModel::add(const QString& name, const QString& price) {
    sideline_.AddGoods(gateway_, name, requirePrice(price));
    // The list is copied only when `AddGoods` returned.
    items_ = sideline_.items();
}

void GoodsPageModel::update(int row, const QString& name, const QString& price) {
    // A row outside the list is ignored.
    if (row >= 0 && row < items().size()) {
        sideline_.UpdateGoods(gateway_, items()[row], name, requirePrice(price));
        items_ = sideline_.items();
    }
}

void GoodsPageModel::remove(int row) {
    if (row >= 0 && row < items().size()) {
        sideline_.DeleteGoods(gateway_, items()[row]);
        items_ = sideline_.items();
    }
}

}  // namespace zk

/*
 * Keeps the catalogue, the rows the code filter shows and the chosen row. The texts and the sale
 * all read rows_[chosen_], and only setFilter and choose change chosen_. As a result, the choice
 * always points into the rows currently listed.
 */
#include "console/SidelineSaleModel.h"

#include "base/zkcommon.h"
#include "club/SessionFigures.h"
#include "core/TConsole.h"
#include "lang/ZKlangutils.h"

#include <stdexcept>

namespace zk {

SidelineSaleModel::SidelineSaleModel(QVector<TGoods> catalogue, QString currency)
    : catalogue_(std::move(catalogue)), currency_(std::move(currency)), rows_(catalogue_) {}

void SidelineSaleModel::setFilter(const QString& text) {
    filter_ = text;
    // Any new filter drops the choice first, so text that matches no code leaves the rows empty
    // and nothing chosen.
    chosen_ = -1;
    if (text.isEmpty()) {
        rows_ = catalogue_;
        return;
    }
    rows_.clear();
    // For example, "15" matches the item with id 15, while "abc" reads as 0 and matches only an
    // item whose id is 0.
    const int code = integerOr(text, 0);
    for (const TGoods& g : catalogue_) {
        if (g.id == code) {
            rows_.append(g);
            chosen_ = 0;
            return;
        }
    }
}

void SidelineSaleModel::choose(int row) {
    chosen_ = row >= 0 && row < rows_.size() ? row : -1;
}

void SidelineSaleModel::setQuantity(int quantity) {
    // For example, 0 becomes 1 and 250 becomes 100.
    quantity_ = qBound(kMinQuantity, quantity, kMaxQuantity);
}

QString SidelineSaleModel::totalText() const {
    if (chosen_ < 0) {
        return {};
    }
    // For example, quantity 3 at price 2.5 gives moneyText(7.5), a space and the currency.
    return moneyText(quantity_ * rows_[chosen_].price) + u' ' + currency_;
}

QString SidelineSaleModel::refusal() const {
    if (chosen_ >= 0) {
        return {};
    }
    // An unmatched code gets its own message naming the typed text. Every other case without a
    // choice reads as nothing chosen.
    if (!filter_.isEmpty() && rows_.isEmpty()) {
        return Translate("SidelineNoCode").arg(filter_);
    }
    return Translate("SidelineNothingChosen");
}

QString SidelineSaleModel::eventText() const {
    if (chosen_ < 0) {
        return {};
    }
    return Translate("ServiceReady") + u' ' + rows_[chosen_].name + QStringLiteral(", ") +
           Translate("lblQuantity") + u'=' + QString::number(quantity_) + QStringLiteral(", ") +
           Translate("lblSumma") + QStringLiteral(" = ") + totalText();
}

void SidelineSaleModel::sell(Gateway& gateway, TSideline& sideline, TConsole& console) const {
    if (chosen_ < 0) {
        throw std::invalid_argument(refusal().toStdString());
    }
    sideline.SellGoods(gateway, rows_[chosen_], quantity_);
    // The event is noted only after SellGoods returns, so a throwing sale leaves no note.
    console.Add(kIconAction, kPriorityAction, eventText());
}

}  // namespace zk

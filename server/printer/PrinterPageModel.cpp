/*
 * Reads and writes the printer options through Store: the page price is parsed with MoneyOf and
 * falls back to 1 when the stored or typed text is no number. The setters write through at once,
 * each with a Store over shown_, the record that load clears and refills.
 */
#include "printer/PrinterPageModel.h"

#include "base/zkcommon.h"
#include "gateway/Gateway.h"
#include "options/Store.h"

#include <QLocale>

namespace zk {
namespace {

double pagePriceOf(Store& values) {
    return MoneyOf(values.text(store::kPrinterPagePrice)).value_or(1);
}

}  // namespace

double PrinterPagePrice(Gateway& gateway) {
    Store values(gateway);
    return pagePriceOf(values);
}

void PrinterPageModel::load() {
    shown_.clear();
    Store values(gateway_, &shown_);
    active_ = values.read(store::kPrintersActive);
    price_ = pagePriceOf(values);
}

QString PrinterPageModel::priceText() const {
    return QString::number(price_, 'g', QLocale::FloatingPointShortest);
}

void PrinterPageModel::setActive(bool on) {
    Store(gateway_, &shown_).write(store::kPrintersActive, on);
    active_ = on;
}

void PrinterPageModel::setPriceText(const QString& text) {
    // The stored text is rebuilt from the parsed number rather than kept as typed, so the store
    // holds the same shortest form that priceText shows.
    const double price = MoneyOf(text).value_or(1);
    Store(gateway_, &shown_)
        .write(store::kPrinterPagePrice,
               QString::number(price, 'g', QLocale::FloatingPointShortest));
    price_ = price;
}

}  // namespace zk

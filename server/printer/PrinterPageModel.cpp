#include "printer/PrinterPageModel.h"

#include "base/zkcommon.h"
#include "gateway/Gateway.h"
#include "options/Store.h"

#include <QLocale>

namespace zk {

double PrinterPagePrice(Gateway& gateway) {
    return MoneyOf(Store(gateway).text(store::kPrinterPagePrice)).value_or(1);
}

void PrinterPageModel::load() {
    active_ = Store(gateway_).read(store::kPrintersActive);
    price_ = PrinterPagePrice(gateway_);
}

QString PrinterPageModel::priceText() const {
    return QString::number(price_, 'g', QLocale::FloatingPointShortest);
}

void PrinterPageModel::setActive(bool on) {
    Store(gateway_).write(store::kPrintersActive, on);
    active_ = on;
}

void PrinterPageModel::setPriceText(const QString& text) {
    const double price = MoneyOf(text).value_or(1);
    Store(gateway_).write(store::kPrinterPagePrice,
                          QString::number(price, 'g', QLocale::FloatingPointShortest));
    price_ = price;
}

}  // namespace zk

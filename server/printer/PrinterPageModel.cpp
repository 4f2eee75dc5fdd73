#include "printer/PrinterPageModel.h"

#include "base/zkcommon.h"
#include "gateway/Gateway.h"
#include "printer/PrinterKeys.h"

#include <QLocale>

namespace zk {

double PrinterPagePrice(Gateway& gateway) {
    return MoneyOf(gateway.ReadStoreValue(kPrinterPriceKey, QStringLiteral("3"))).value_or(1);
}

void PrinterPageModel::load() {
    active_ = gateway_.ReadStoreValue(kPrintersActiveKey, QStringLiteral("0")) == u'1';
    price_ = PrinterPagePrice(gateway_);
}

QString PrinterPageModel::priceText() const {
    return QString::number(price_, 'g', QLocale::FloatingPointShortest);
}

void PrinterPageModel::setActive(bool on) {
    gateway_.WriteStoreValue(kPrintersActiveKey, on ? QStringLiteral("1") : QStringLiteral("0"));
    active_ = on;
}

void PrinterPageModel::setPriceText(const QString& text) {
    const double price = MoneyOf(text).value_or(1);
    gateway_.WriteStoreValue(kPrinterPriceKey,
                             QString::number(price, 'g', QLocale::FloatingPointShortest));
    price_ = price;
}

}  // namespace zk

/*
 * Checks the typed add-money sum against the club's least and most, both taken inclusively through
 * compareMoney. A refused sum gets a notice naming both bounds, and text that is no number parses
 * to 0.
 */
#include "console/CompAddModel.h"

#include "base/MoneyCompare.h"
#include "base/zkcommon.h"
#include "lang/ZKlangutils.h"
#include "options/TOptions.h"

namespace zk {

double CompAddModel::sum() const {
    return ParseMoney(typed_);
}

QString CompAddModel::refusal() const {
    const double s = sum();
    if (compareMoney(s, options_.AddMoneyMinimum) >= 0 &&
        compareMoney(s, options_.AddMoneyMaximum) <= 0) {
        return {};
    }
    return Translate(QStringLiteral("ErrorCompAdd1")) + u' ' +
           QString::number(options_.AddMoneyMinimum, 'g', 15) + u' ' +
           Translate(QStringLiteral("ErrorCompAdd2")) + u' ' +
           QString::number(options_.AddMoneyMaximum, 'g', 15);
}

}  // namespace zk

#include "settings/DiscountPageModel.h"

#include "base/MoneyCompare.h"
#include "base/zkcommon.h"
#include "gateway/Gateway.h"
#include "gateway/ProcCall.h"
#include "lang/ZKlangutils.h"
#include "options/TOptions.h"

namespace zk {
namespace {

int discountOf(const QString& typed) {
    return integerOr(typed.trimmed(), 0);
}

}  // namespace

void DiscountPageModel::setActive(bool on) {
    accounts_.bEnabled = on;
    accounts_.SaveOptions(gateway_);
    client_.sAllowCardsSupport = on ? QStringLiteral("1") : QStringLiteral("0");
    SaveClientOptions(gateway_, client_);
}

void DiscountPageModel::setAutoBlock(bool on) {
    accounts_.bBlockIfLogonFailed3times = on;
    accounts_.SaveOptions(gateway_);
}

void DiscountPageModel::setSecurityCodes(bool on) {
    accounts_.bUseSecurityCodes = on;
    accounts_.SaveOptions(gateway_);
}

void DiscountPageModel::setMinAdded(const QString& typed) {
    accounts_.minAddedSumma = ParseMoney(typed);
    accounts_.SaveOptions(gateway_);
}

void DiscountPageModel::setWarningAdded(const QString& typed) {
    const double limit = ParseMoney(typed);
    accounts_.warningAddedSumma = limit == 0 ? 100 : limit;
    accounts_.SaveOptions(gateway_);
}

void DiscountPageModel::reread() {
    accounts_.LoadDiscounts(gateway_);
}

DiscountPageModel::Offer DiscountPageModel::offer(const QString& summa, const QString& discount,
                                                  int selectedRow, bool modified) {
    Offer o;
    o.remove = selectedRow >= 0;
    o.add = !summa.isEmpty() && !discount.isEmpty();
    o.update = selectedRow >= 0 && modified;
    return o;
}

QString DiscountPageModel::add(const QString& summa, const QString& discount) {
    const double x = ParseMoney(summa);
    const int n = discountOf(discount);
    if (taken(x, n, -1)) {
        return Translate("DiscountExists");
    }
    gateway_.ExecProc(ProcCall(QStringLiteral("AccountsDiscountInsert"))
                          .money(QStringLiteral("summary"), x)
                          .integer(QStringLiteral("discount"), n));
    reread();
    return {};
}

QString DiscountPageModel::update(int row, const QString& summa, const QString& discount) {
    const double x = ParseMoney(summa);
    const int n = discountOf(discount);
    if (taken(x, n, row)) {
        return Translate("DiscountExists");
    }
    gateway_.ExecProc(ProcCall(QStringLiteral("AccountsDiscountUpdate"))
                          .integer(QStringLiteral("id"), rows().at(row).id)
                          .money(QStringLiteral("summary"), x)
                          .integer(QStringLiteral("discount"), n));
    reread();
    return {};
}

void DiscountPageModel::remove(int row) {
    gateway_.ExecProc(ProcCall(QStringLiteral("AccountsDiscountDelete"))
                          .money(QStringLiteral("summary"), rows().at(row).summary));
    reread();
}

bool DiscountPageModel::taken(double summary, int discount, int except) const {
    for (int i = 0; i < rows().size(); ++i) {
        if (i != except &&
            (compareMoney(rows()[i].summary, summary) == 0 || rows()[i].discount == discount)) {
            return true;
        }
    }
    return false;
}

}  // namespace zk

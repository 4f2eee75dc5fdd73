/*
 * Writes each account-system switch and top-up limit through `Store` over `shown_`, then sets the
 * same field of the running `TAccountSystem`, so a write that throws leaves that field unchanged.
 * Discount rows are added, updated and removed through database procedures. After each change,
 * `rereadTable` loads the running system's discounts again and copies them into `rows_`. `reread`
 * fills `shown_` and `rows_`, which the writes and the row indices rely on. `add` and `update`
 * refuse a summary or discount that another row already has, before calling the database.
 */
#include "settings/DiscountPageModel.h"

#include "base/MoneyCompare.h"
#include "base/ValueText.h"
#include "base/zkcommon.h"
#include "gateway/Gateway.h"
#include "gateway/ProcCall.h"
#include "lang/ZKlangutils.h"
#include "options/Store.h"
#include "options/TOptions.h"

namespace zk {
namespace {

int discountOf(const QString& typed) {
    // Surrounding spaces are ignored, and text that is no number gives 0.
    return integerOr(typed.trimmed(), 0);
}

}  // namespace

void DiscountPageModel::setActive(bool on) {
    Store values(gateway_, &shown_);
    // The account switch is stored first, then the client's card support as the same switch in
    // `BoolText` form.
    values.write(store::kAccountsEnabled, on);
    accounts_.bEnabled = on;
    values.write(store::kClientCardsSupport, BoolText(on));
    client_.sAllowCardsSupport = BoolText(on);
}

void DiscountPageModel::setAutoBlock(bool on) {
    Store(gateway_, &shown_).write(store::kAccountsBlockAfterThreeFailures, on);
    accounts_.bBlockIfLogonFailed3times = on;
}

void DiscountPageModel::setSecurityCodes(bool on) {
    Store(gateway_, &shown_).write(store::kAccountsSecurityCodes, on);
    accounts_.bUseSecurityCodes = on;
}

void DiscountPageModel::setMinAdded(const QString& typed) {
    const double sum = ParseMoney(typed);
    Store(gateway_, &shown_).write(store::kAccountsMinAddedSum, FormatProcMoney(sum));
    accounts_.minAddedSumma = sum;
}

void DiscountPageModel::setWarningAdded(const QString& typed) {
    const double typedLimit = ParseMoney(typed);
    // A limit of 0 is stored as 100; for example, "0" stores 100 and "250" stores 250.
    const double limit = typedLimit == 0 ? 100 : typedLimit;
    Store(gateway_, &shown_).write(store::kAccountsWarningAddedSum, FormatProcMoney(limit));
    accounts_.warningAddedSumma = limit;
}

void DiscountPageModel::reread() {
    shown_.clear();
    accounts_.LoadOptions(gateway_, &shown_);
    // The stored text goes into the client option as read.
    client_.sAllowCardsSupport = Store(gateway_, &shown_).read(store::kClientCardsSupport);
    rereadTable();
}

void DiscountPageModel::rereadTable() {
    accounts_.LoadDiscounts(gateway_);
    rows_ = accounts_.discounts();
}

DiscountPageModel::Offer DiscountPageModel::offer(const QString& summa, const QString& discount,
                                                  int selectedRow, bool modified) {
    Offer o;
    // Remove is offered whenever a row is selected. Add needs both fields filled, and update needs
    // a selected row that was modified. For example, no selection with both fields filled offers
    // Add only.
    o.remove = selectedRow >= 0;
    o.add = !summa.isEmpty() && !discount.isEmpty();
    o.update = selectedRow >= 0 && modified;
    return o;
}

QString DiscountPageModel::add(const QString& summa, const QString& discount) {
    const double x = ParseMoney(summa);
    const int n = discountOf(discount);
    // -1 excludes no row, so every row is checked.
    if (taken(x, n, -1)) {
        return Translate("DiscountExists");
    }
    gateway_.ExecProc(ProcCall(QStringLiteral("AccountsDiscountInsert"))
                          .money(QStringLiteral("summary"), x)
                          .integer(QStringLiteral("discount"), n));
    rereadTable();
    return {};
}

QString DiscountPageModel::update(int row, const QString& summa, const QString& discount) {
    const double x = ParseMoney(summa);
    const int n = discountOf(discount);
    // The edited row is excluded, so it may keep its own values. With rows (100, 5) and (200, 10),
    // updating row 0 to (100, 7) goes in, but (200, 7) is refused.
    if (taken(x, n, row)) {
        return Translate("DiscountExists");
    }
    gateway_.ExecProc(ProcCall(QStringLiteral("AccountsDiscountUpdate"))
                          .integer(QStringLiteral("id"), rows().at(row).id)
                          .money(QStringLiteral("summary"), x)
                          .integer(QStringLiteral("discount"), n)
                          .bigInteger(QStringLiteral("version"), rows().at(row).version));
    rereadTable();
    return {};
}

void DiscountPageModel::remove(int row) {
    gateway_.ExecProc(ProcCall(QStringLiteral("AccountsDiscountDelete"))
                          .money(QStringLiteral("summary"), rows().at(row).summary)
                          .bigInteger(QStringLiteral("version"), rows().at(row).version));
    rereadTable();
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

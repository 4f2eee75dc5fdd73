/*
 * Checks the sum typed in the top-up or pay-back dialog. verdict first reads the account again,
 * then refuses in this order: a sum that is not above zero, a sum above kLargestAmount, and then,
 * by purpose, a pay-back the balance does not cover or a top-up below the system's minimum. A
 * top-up at or above the warning sum asks instead. Anything else closes the dialog.
 */
#include "accounts/InputSummModel.h"

#include "accounts/zkaccounts.h"
#include "base/MoneyCompare.h"
#include "base/ValueText.h"
#include "base/zkcommon.h"
#include "lang/ZKlangutils.h"

namespace zk {

using Kind = InputSummModel::Verdict::Kind;

QString InputSummModel::caption() const {
    return Translate(purpose_ == Purpose::TopUp ? "AccountTopUpCaption" : "AccountPayBackCaption");
}

QString InputSummModel::accountInfo() const {
    return QString::number(account_.id) + QStringLiteral(" (") + account_.name + u')';
}

QString InputSummModel::startText() {
    account_.Reload(gateway_);
    // A top-up starts empty; a pay-back starts with the whole stored balance.
    return purpose_ == Purpose::PayBack ? FormatProcMoney(account_.balance) : QString();
}

bool InputSummModel::okEnabled(const QString& typed) {
    // Only a sum greater than zero by compareMoney enables OK; zero and negative sums do not.
    return compareMoney(ParseMoney(typed), 0) > 0;
}

InputSummModel::Verdict InputSummModel::verdict(const QString& typed) {
    account_.Reload(gateway_);
    const double x = ParseMoney(typed);
    if (!okEnabled(typed)) {
        return {Kind::Refuse, Translate("AccountAmountNotNumber")};
    }
    // A plain comparison, so a sum exactly at kLargestAmount passes.
    if (x > kLargestAmount) {
        return {Kind::Refuse,
                Translate("AccountAmountTooLarge") + u' ' + FormatProcMoney(kLargestAmount)};
    }
    if (purpose_ == Purpose::PayBack) {
        if (!moneyCovers(account_.balance, x)) {
            return {Kind::Refuse, Translate("AccountPayBackTooMuch")};
        }
        return {};
    }
    if (compareMoney(x, accounts_.minAddedSumma) < 0) {
        return {Kind::Refuse,
                Translate("AccountMinTopUp") + u' ' + FormatProcMoney(accounts_.minAddedSumma)};
    }
    // With a warning sum of 1000, typing 1000 asks and 999.99 closes. A top-up below the minimum
    // was already refused above, so the question never follows a refusal.
    if (compareMoney(x, accounts_.warningAddedSumma) >= 0) {
        return {Kind::Ask, Translate("AccountTopUpQuestion").arg(FormatProcMoney(x))};
    }
    return {};
}

}  // namespace zk

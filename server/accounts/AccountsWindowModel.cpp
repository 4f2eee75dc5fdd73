/*
 * Reads and changes the accounts held in the shared TAccountSystem list, through the gateway,
 * without touching any widget. Name filters and the duplicate-name check fold only A-Z. For a
 * number the list lacks, find() gives null and reads produce empty details, while account() throws
 * std::out_of_range, so every change fails outright. Changes pass the version the window showed to
 * the account's store methods; save then reads the account back. Top-ups and pay-backs go to the
 * console only after the money has moved.
 */
#include "accounts/AccountsWindowModel.h"

#include "accounts/zkaccounts.h"
#include "base/ValueText.h"
#include "base/zkcommon.h"
#include "core/TConsole.h"
#include "gateway/Gateway.h"
#include "lang/ZKlangutils.h"

#include <optional>

namespace zk {
namespace {

// Customers log on by name and the club client does not tell Alex from alex; letters outside
// A-Z are compared as they are, as the database does.
QString foldLatin(const QString& text) {
    // Only ASCII capitals change: "ALEX" becomes "alex", while "É" stays "É".
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + (u'a' - u'A'));
        }
    }
    return folded;
}

// Empty or blank text means no discount, 0. Otherwise it must be a whole number from 0 to 100: "
// 15 " gives 15, while "101" and "1.5" give no value.
std::optional<int> discountOf(const QString& typed) {
    if (typed.trimmed().isEmpty()) {
        return 0;
    }
    bool ok = false;
    const int value = typed.trimmed().toInt(&ok);
    if (!ok || value < 0 || value > 100) {
        return std::nullopt;
    }
    return value;
}

// Empty or blank text means 0; anything else is whatever MoneyOf makes of it.
std::optional<double> zeroBalanceOf(const QString& typed) {
    if (typed.trimmed().isEmpty()) {
        return 0.0;
    }
    return MoneyOf(typed);
}

// Pads to two digits: 7 gives "07" and 12 gives "12".
QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

// The number filter matches anywhere in the decimal number: "12" keeps 12, 120 and 312. An empty
// filter keeps every row.
QVector<AccountsWindowModel::Row> AccountsWindowModel::rows(const QString& numberFilter,
                                                            const QString& nameFilter) const {
    const QString name = foldLatin(nameFilter);
    QVector<Row> shown;
    for (int i = 0; i < accounts_.count(); ++i) {
        const TAccount& a = accounts_.at(i);
        if (a.isdeleted ||
            (!numberFilter.isEmpty() && !QString::number(a.id).contains(numberFilter)) ||
            (!name.isEmpty() && !foldLatin(a.name).contains(name))) {
            continue;
        }
        shown.append({a.id, a.name});
    }
    return shown;
}

AccountsWindowModel::Controls AccountsWindowModel::controls(const Choice& c) const {
    const bool manager = mode_ == Mode::Manager;
    Controls o;
    o.managerButtonsVisible = manager;
    // The details are editable only by a manager with an account chosen. The discount further
    // needs the privileged box ticked, and saving needs a change since the account was shown.
    o.detailsEnabled = manager && c.chosen;
    o.discountEnabled = o.detailsEnabled && c.privilegedTicked;
    o.saveEnabled = o.detailsEnabled && c.modified;
    // Topping up needs only a chosen account, in either mode.
    o.topUpEnabled = c.chosen;
    // The desk may only lift a temporary block, and not from an account that is switched off.
    o.blockedEnabled = manager ? c.chosen : c.chosen && c.blockedTicked && !c.disabledTicked;
    return o;
}

AccountsWindowModel::Details AccountsWindowModel::details(int number) const {
    const TAccount* a = find(number);
    if (!a) {
        return {};
    }
    Details d;
    d.number = QString::number(a->id);
    d.name = a->name;
    // The field holds the placeholder when a password is set and stays empty when none is. save
    // relies on this to tell an untouched field from a typed one.
    d.password = a->hasPassword ? kPasswordPlaceholder : QString();
    d.email = a->email;
    d.phone = a->phone;
    d.disabled = !a->isenabled;
    d.privileged = a->isprivileged;
    d.discount = QString::number(a->privilegedDiscount);
    d.blocked = a->isblocked;
    d.zeroBalance = FormatProcMoney(a->zeroBalance);
    d.balance = FormatProcMoney(a->balance);
    d.summary = FormatProcMoney(a->summary);
    d.version = a->version;
    return d;
}

QString AccountsWindowModel::refusalOf(int number, const Edits& edits) const {
    // The account's own number is skipped, so keeping its name passes. An empty name is never
    // reported as taken, and "Alex" clashes with "alex".
    const QString name = foldLatin(edits.name);
    for (int i = 0; i < accounts_.count(); ++i) {
        const TAccount& other = accounts_.at(i);
        if (other.id != number && !name.isEmpty() && foldLatin(other.name) == name) {
            return Translate("AccountNameTaken");
        }
    }
    // An empty optional means the typed discount is refused. A discount of 0 is a valid value and
    // passes.
    if (!discountOf(edits.discount)) {
        return Translate("AccountDiscountInvalid");
    }
    if (!zeroBalanceOf(edits.zeroBalance)) {
        return Translate("AccountZeroBalanceInvalid");
    }
    return {};
}

void AccountsWindowModel::save(int number, qint64 version, const Edits& e) {
    TAccount changed = account(number);
    changed.name = e.name;
    changed.email = e.email;
    changed.phone = e.phone;
    changed.isenabled = !e.disabled;
    changed.isblocked = e.blocked;
    changed.isprivileged = e.privileged;
    // The value_or fallbacks only matter when refusalOf was skipped; after it passed, both values
    // are present.
    changed.privilegedDiscount = discountOf(e.discount).value_or(0);
    changed.zeroBalance = zeroBalanceOf(e.zeroBalance).value_or(0);
    // If the field still shows what details() showed (the placeholder, or empty for no password),
    // no password is sent. Anything else is sent as the new password, including an emptied field
    // on an account that had one.
    const std::optional<QString> newPassword =
        e.password == details(number).password ? std::nullopt : std::optional(e.password);
    // The list keeps what the database holds: a refused store leaves the account as it was.
    changed.Store(gateway_, version, newPassword);
    // The list entry takes the changed copy only once Store has returned.
    TAccount& stored = account(number);
    stored = changed;
    // Reading back replaces the typed values with what the database holds.
    stored.Reload(gateway_);
}

int AccountsWindowModel::add() {
    // The list's NewAccount creates the account through the gateway; only its number is returned.
    return accounts_.NewAccount(gateway_).id;
}

void AccountsWindowModel::remove(int number, qint64 version) {
    account(number).Remove(gateway_, version);
}

QString AccountsWindowModel::codesText(int number) {
    return codesCard(account(number).ReadCodes(gateway_));
}

QString AccountsWindowModel::codesCard(const QString& digits) {
    QStringList lines;
    for (int line = 0; line < 5; ++line) {
        QStringList groups;
        for (int k = line; k < TAccount::kCodes; k += 5) {
            groups.append(twoDigits(k + 1) + u'=' + digits.mid(k * 4, 4));
        }
        lines.append(groups.join(QStringLiteral("  ")));
    }
    return lines.join(u'\n');
}

void AccountsWindowModel::renewCodes(int number, qint64 version) {
    account(number).StoreCodes(gateway_, version, TAccountSystem::NewSecurityCodes());
}

void AccountsWindowModel::unblock(int number, qint64 version) {
    account(number).Unblock(gateway_, version);
}

// Reads the account first, so the balance tested is the stored one and not the one listed earlier.
bool AccountsWindowModel::hasMoneyToReturn(int number) {
    TAccount& a = account(number);
    a.Reload(gateway_);
    return a.balance > 0;
}

// The console line is written only once Pay has returned.
void AccountsWindowModel::topUp(int number, double amount) {
    TAccount& a = account(number);
    a.Pay(gateway_, amount);
    noteMove(a, "enlarge", amount);
}

void AccountsWindowModel::payBack(int number, double amount) {
    TAccount& a = account(number);
    a.Return(gateway_, amount);
    noteMove(a, "remove", amount);
}

void AccountsWindowModel::noteMove(const TAccount& a, const char* direction, double amount) {
    console_.Add(1, 0,
                 QStringLiteral("Account ") + a.name + QStringLiteral(". Balance ") +
                     QLatin1String(direction) + QStringLiteral(" on ") + FormatProcMoney(amount));
}

void AccountsWindowModel::reload(int number) {
    account(number).Reload(gateway_);
}

void AccountsWindowModel::reloadAll() {
    accounts_.LoadAccounts(gateway_);
}

InputSummModel AccountsWindowModel::amountModel(int number, InputSummModel::Purpose purpose) {
    return InputSummModel(gateway_, accounts_, account(number), purpose);
}

// Throws for an unknown number, so no change goes to the database for an account the list no
// longer holds.
TAccount& AccountsWindowModel::account(int number) {
    const int i = accounts_.IndexOfNumber(number);
    if (i < 0) {
        throw std::out_of_range("no account with this number is listed");
    }
    return accounts_.at(i);
}

const TAccount* AccountsWindowModel::find(int number) const {
    const int i = accounts_.IndexOfNumber(number);
    return i < 0 ? nullptr : &accounts_.at(i);
}

}  // namespace zk

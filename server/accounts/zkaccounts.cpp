/*
 * Reads and writes the prepaid accounts through the gateway's stored procedures. ReadRow fills one
 * account from a result row, and every load and Reload goes through it. Edits, deletes, code
 * stores and unblocks pass the version the caller showed. Money moves, unblocks and code stores
 * then read the row back, so the balance and version follow the database. TAccountSystem loads the
 * switches, the account list and the discount table, and creates accounts with random 80-digit
 * security codes.
 */
#include "accounts/zkaccounts.h"

#include "accounts/PasswordHash.h"
#include "base/ValueText.h"
#include "base/zkcommon.h"
#include "gateway/Gateway.h"
#include "options/Store.h"

#include <QRandomGenerator>

namespace zk {
namespace {

// The text is compared exactly: "t", "true" and "1" are true, and anything else ("f", "TRUE",
// empty) is false.
bool isTrue(const QString& text) {
    return text == QLatin1String("t") || text == QLatin1String("true") || text == u'1';
}

}  // namespace

void TAccount::ReadRow(const ResultSet& rows, int r) {
    // The column names must match what AccountsSelect returns; summary and discount are read here
    // but never sent back by Store.
    id = int(rows.integer(r, QStringLiteral("id")));
    name = rows.text(r, QStringLiteral("name"));
    hasPassword = isTrue(rows.text(r, QStringLiteral("haspassword")));
    email = rows.text(r, QStringLiteral("email"));
    phone = rows.text(r, QStringLiteral("phone"));
    balance = rows.number(r, QStringLiteral("balance"));
    isenabled = isTrue(rows.text(r, QStringLiteral("isenabled")));
    isblocked = isTrue(rows.text(r, QStringLiteral("isblocked")));
    isprivileged = isTrue(rows.text(r, QStringLiteral("isprivileged")));
    privilegedDiscount = int(rows.integer(r, QStringLiteral("privilegedDiscount")));
    zeroBalance = rows.number(r, QStringLiteral("zeroBalance"));
    summary = rows.number(r, QStringLiteral("summary"));
    discount = int(rows.integer(r, QStringLiteral("discount")));
    version = rows.integer(r, QStringLiteral("version"));
}

void TAccount::Reload(Gateway& gateway) {
    const ResultSet rows = gateway.OpenQuery(
        ProcCall(QStringLiteral("AccountsSelect")).integer(QStringLiteral("number"), id));
    // An empty result leaves every field as it was, isdeleted included.
    if (!rows.isEmpty()) {
        ReadRow(rows, 0);
    }
}

void TAccount::Store(Gateway& gateway, qint64 shown, const std::optional<QString>& newPassword) {
    // With no new password the password parameter is empty text; an empty new password still goes
    // through hashPassword.
    const QString hash = newPassword ? hashPassword(*newPassword) : QString();
    gateway.ExecProc(ProcCall(QStringLiteral("AccountsUpdate"))
                         .integer(QStringLiteral("id"), id)
                         .text(QStringLiteral("name"), name)
                         .text(QStringLiteral("password"), hash)
                         .text(QStringLiteral("email"), email)
                         .text(QStringLiteral("phone"), phone)
                         .boolean(QStringLiteral("isenabled"), isenabled)
                         .boolean(QStringLiteral("isblocked"), isblocked)
                         .boolean(QStringLiteral("isprivileged"), isprivileged)
                         .integer(QStringLiteral("privilegedDiscount"), privilegedDiscount)
                         .money(QStringLiteral("zeroBalance"), zeroBalance)
                         .bigInteger(QStringLiteral("version"), shown));
    // Only hasPassword is updated after the write; version and the other fields stay as read,
    // unlike the writes below, which Reload.
    if (!hash.isEmpty()) {
        hasPassword = true;
    }
}

void TAccount::Remove(Gateway& gateway, qint64 shown) {
    gateway.ExecProc(ProcCall(QStringLiteral("AccountsDelete"))
                         .integer(QStringLiteral("number"), id)
                         .bigInteger(QStringLiteral("version"), shown));
    // The account is only flagged and stays in the list, so IndexOfNumber still finds it.
    isdeleted = true;
}

QString TAccount::ReadCodes(Gateway& gateway) const {
    const ResultSet rows = gateway.OpenQuery(
        ProcCall(QStringLiteral("AccountsCodesSelect")).integer(QStringLiteral("number"), id));
    // When the account has no row, the result is empty text.
    return rows.isEmpty() ? QString() : rows.text(0, QStringLiteral("seccodes"));
}

void TAccount::StoreCodes(Gateway& gateway, qint64 shown, const QString& text) {
    gateway.ExecProc(ProcCall(QStringLiteral("AccountsUpdateCodes"))
                         .integer(QStringLiteral("number"), id)
                         .plainText(QStringLiteral("seccodes"), text)
                         .bigInteger(QStringLiteral("version"), shown));
    // Reloading brings in the new version, so the next write from the window carries it.
    Reload(gateway);
}

void TAccount::Unblock(Gateway& gateway, qint64 shown) {
    gateway.ExecProc(ProcCall(QStringLiteral("AccountsUnblock"))
                         .integer(QStringLiteral("number"), id)
                         .bigInteger(QStringLiteral("version"), shown));
    Reload(gateway);
}

// Pay and Return pass no version; the moment comes from the gateway's clock as server time.
void TAccount::Pay(Gateway& gateway, double amount) {
    gateway.ExecProc(ProcCall(QStringLiteral("AccountsMoneyPay"))
                         .integer(QStringLiteral("id"), id)
                         .money(QStringLiteral("summa"), amount)
                         .dateTime(QStringLiteral("moment"), gateway.clock().RealServerNow()));
    Reload(gateway);
}

void TAccount::Return(Gateway& gateway, double amount) {
    gateway.ExecProc(ProcCall(QStringLiteral("AccountsMoneyReturn"))
                         .integer(QStringLiteral("id"), id)
                         .money(QStringLiteral("summa"), amount)
                         .dateTime(QStringLiteral("moment"), gateway.clock().RealServerNow()));
    Reload(gateway);
}

void TAccountSystem::LoadAll(Gateway& gateway) {
    if (!gateway.IsConnected()) {
        return;
    }
    // LoadOptions has no connection check of its own, so LoadAll's check covers it here.
    LoadOptions(gateway);
    LoadAccounts(gateway);
    LoadDiscounts(gateway);
}

void TAccountSystem::LoadOptions(Gateway& gateway, ShownTexts* shown) {
    Store values(gateway, shown);
    bEnabled = values.read(store::kAccountsEnabled);
    bBlockIfLogonFailed3times = values.read(store::kAccountsBlockAfterThreeFailures);
    bUseSecurityCodes = values.read(store::kAccountsSecurityCodes);
    minAddedSumma = values.read(store::kAccountsMinAddedSum);
    warningAddedSumma = values.read(store::kAccountsWarningAddedSum);
}

void TAccountSystem::LoadAccounts(Gateway& gateway) {
    if (!gateway.IsConnected()) {
        return;
    }
    accounts_.clear();
    const ResultSet rows = gateway.OpenQuery(ProcCall(QStringLiteral("AccountsSelect")));
    // At most kMaxAccounts (64000) rows are taken; any further rows are dropped.
    for (int r = 0; r < rows.rowCount() && r < kMaxAccounts; ++r) {
        // A deque keeps references to earlier accounts valid across emplace_back, which matters
        // because AppendAccount and NewAccount return references.
        accounts_.emplace_back();
        accounts_.back().ReadRow(rows, r);
    }
}

void TAccountSystem::LoadDiscounts(Gateway& gateway) {
    if (!gateway.IsConnected()) {
        return;
    }
    discounts_.clear();
    const ResultSet rows = gateway.OpenQuery(ProcCall(QStringLiteral("AccountsDiscountSelect")));
    for (int r = 0; r < rows.rowCount(); ++r) {
        // The brace order follows DiscountRow's fields: id, summary, discount, version.
        discounts_.append({int(rows.integer(r, QStringLiteral("id"))),
                           rows.number(r, QStringLiteral("summary")),
                           int(rows.integer(r, QStringLiteral("discount"))),
                           rows.integer(r, QStringLiteral("version"))});
    }
}

TAccount& TAccountSystem::AppendAccount(Gateway& gateway, int number) {
    accounts_.emplace_back();
    accounts_.back().id = number;
    accounts_.back().Reload(gateway);
    return accounts_.back();
}

TAccount& TAccountSystem::NewAccount(Gateway& gateway) {
    const ResultSet rows =
        gateway.OpenQuery(ProcCall(QStringLiteral("AccountsNew"))
                              .text(QStringLiteral("seccodes"), NewSecurityCodes()));
    // A creation that returns no row is reported as a NotConnected DbError.
    if (rows.isEmpty()) {
        throw DbError(DbError::Kind::NotConnected, QString(),
                      QStringLiteral("no account was created"));
    }
    // The new account is appended and reloaded by its id, so its fields come from AccountsSelect
    // like any other.
    return AppendAccount(gateway, int(rows.integer(0, QStringLiteral("id"))));
}

QString TAccountSystem::NewSecurityCodes() {
    QString codes;
    codes.reserve(80);
    for (int i = 0; i < 80; ++i) {
        // bounded(10) gives 0 to 9, and adding it to '0' gives one digit character, so 80 rounds
        // give 80 digits.
        codes += QChar(u'0' + QRandomGenerator::system()->bounded(10));
    }
    return codes;
}

int TAccountSystem::IndexOfNumber(int number) const {
    // A linear scan that returns the first account with this number, deleted ones included.
    for (int i = 0; i < count(); ++i) {
        if (accounts_[i].id == number) {
            return i;
        }
    }
    return -1;
}

int TAccountSystem::IndexOfDiscount(double summary) const {
    for (int i = 0; i < discounts_.size(); ++i) {
        // The doubles are compared exactly, so a summary of 500 matches only a row stored as
        // exactly 500.
        if (discounts_[i].summary == summary) {
            return i;
        }
    }
    return -1;
}

}  // namespace zk

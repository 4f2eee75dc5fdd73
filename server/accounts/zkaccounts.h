#pragma once

#include "options/Store.h"

#include <QString>
#include <QVector>
#include <deque>
#include <optional>

namespace zk {

class Gateway;
class ResultSet;

// One prepaid customer account, as the database last returned it. Each write carries the version
// of the account that the window showed: when it changed since (money moved on it too) or went,
// the database refuses it with DbError::changedSinceRead.
class TAccount {
public:
    static constexpr int kCodes = 20;

    int id = 0;
    QString name;
    // The hash and the security codes stay in the database, which checks logons itself.
    bool hasPassword = false;
    QString email;
    QString phone;
    double balance = 0;
    double summary = 0;
    bool isenabled = false;
    bool isblocked = false;
    bool isprivileged = false;
    int privilegedDiscount = 0;
    int discount = 0;  // percent off its time now, as the database decides it
    double zeroBalance = 0;
    bool isdeleted = false;
    qint64 version = 0;  // of the row as read

    void ReadRow(const ResultSet& rows, int row);
    void Reload(Gateway& gateway);
    // Writes the account; a new password, even an empty one, is hashed first and replaces the
    // old one.
    void Store(Gateway& gateway, qint64 shown,
               const std::optional<QString>& newPassword = std::nullopt);
    void Remove(Gateway& gateway, qint64 shown);
    // The security codes as one text of 80 digits, code 1 first; the management's only.
    QString ReadCodes(Gateway& gateway) const;
    void StoreCodes(Gateway& gateway, qint64 shown, const QString& codes);
    void Unblock(Gateway& gateway, qint64 shown);
    // Money paid in at the desk, or paid back; the database moves and records it.
    void Pay(Gateway& gateway, double amount);
    void Return(Gateway& gateway, double amount);
};

struct DiscountRow {
    int id = 0;
    double summary = 0;
    int discount = 0;
    qint64 version = 0;  // of the row as read
};

// The club's prepaid accounts, their discount table and the switches of the account system.
class TAccountSystem {
public:
    static constexpr int kMaxAccounts = 64000;

    bool bEnabled = false;
    bool bBlockIfLogonFailed3times = true;
    bool bUseSecurityCodes = false;
    double minAddedSumma = 10;
    double warningAddedSumma = 100;

    void LoadAll(Gateway& gateway);
    // The switches and limits; a page that shows them keeps what it read in `shown`, and stores
    // over it what it changes (Store).
    void LoadOptions(Gateway& gateway, ShownTexts* shown = nullptr);
    void LoadAccounts(Gateway& gateway);
    void LoadDiscounts(Gateway& gateway);
    TAccount& AppendAccount(Gateway& gateway, int number);
    // A new account with fresh security codes, appended to the list.
    TAccount& NewAccount(Gateway& gateway);
    static QString NewSecurityCodes();

    int IndexOfNumber(int number) const;        // -1 when there is none
    int IndexOfDiscount(double summary) const;  // -1 when there is none

    int count() const { return int(accounts_.size()); }
    TAccount& at(int i) { return accounts_[i]; }
    const TAccount& at(int i) const { return accounts_[i]; }
    const QVector<DiscountRow>& discounts() const { return discounts_; }
    void add(TAccount account) { accounts_.push_back(std::move(account)); }

private:
    std::deque<TAccount> accounts_;
    QVector<DiscountRow> discounts_;
};

}  // namespace zk

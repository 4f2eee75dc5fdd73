#pragma once

#include "accounts/InputSummModel.h"

#include <QString>
#include <QVector>

namespace zk {

class Gateway;
class TAccount;
class TAccountSystem;
class TConsole;

// The accounts window without its widgets: which accounts it lists, what the person at the desk
// may do with the chosen one, and the changes it sends to the database. The desk tops accounts
// up and lifts a temporary block; the management does everything else. A change of the account
// carries the version the window showed (Details::version), so that the database refuses it
// (DbError::changedSinceRead) when the account changed or went since, whatever the list read
// meanwhile.
class AccountsWindowModel {
public:
    enum class Mode { Operator, Manager };

    struct Row {
        int number;
        QString name;
        friend bool operator==(const Row&, const Row&) = default;
    };

    // What the window's controls offer, for one state of its choice and its boxes.
    struct Controls {
        bool managerButtonsVisible = false;
        bool detailsEnabled = false;  // the edits, the two boxes and the manager's buttons
        bool discountEnabled = false;
        bool saveEnabled = false;
        bool topUpEnabled = false;
        bool blockedEnabled = false;
        friend bool operator==(const Controls&, const Controls&) = default;
    };
    struct Choice {
        bool chosen = false;
        bool modified = false;
        bool blockedTicked = false;
        bool disabledTicked = false;
        bool privilegedTicked = false;
    };

    // The chosen account as the window shows it. The password is never shown: the field holds
    // kPasswordPlaceholder when one is set and stays empty when none is.
    struct Details {
        QString number, name, password, email, phone, discount, zeroBalance, balance, summary;
        bool disabled = false;
        bool privileged = false;
        bool blocked = false;
        qint64 version = 0;
        friend bool operator==(const Details&, const Details&) = default;
    };
    // What the manager typed and ticked for the chosen account.
    struct Edits {
        QString name, password, email, phone, discount, zeroBalance;
        bool disabled = false;
        bool blocked = false;
        bool privileged = false;
    };

    // No key types an escape, so no typed password can equal it.
    static inline const QString kPasswordPlaceholder = QStringLiteral("\x1b stored \x1b");

    AccountsWindowModel(Gateway& gateway, TAccountSystem& accounts, TConsole& console, Mode mode)
        : gateway_(gateway), accounts_(accounts), console_(console), mode_(mode) {}

    Mode mode() const { return mode_; }
    // The accounts not deleted during this logon whose number and name hold the filters, with
    // A-Z compared as a-z, in list order.
    QVector<Row> rows(const QString& numberFilter, const QString& nameFilter) const;
    Controls controls(const Choice& choice) const;
    // Empty details for a number the list does not hold.
    Details details(int number) const;

    // Why the edits cannot be saved, translated for the warning box; empty when they can.
    QString refusalOf(int number, const Edits& edits) const;
    // Stores the edits over the account at `version` and reads it back; call refusalOf first.
    void save(int number, qint64 version, const Edits& edits);
    // A new account with fresh codes; returns its number.
    int add();
    void remove(int number, qint64 version);
    // The account's codes as read from the database, laid out by codesCard.
    QString codesText(int number);
    // Five lines of four codes each: codes 01, 06, 11 and 16 on the first line.
    static QString codesCard(const QString& digits);
    void renewCodes(int number, qint64 version);
    void unblock(int number, qint64 version);
    // Re-reads the account; false when nothing is on it to pay back.
    bool hasMoneyToReturn(int number);
    // The money moves in the database, which records it; the event follows once it is there.
    void topUp(int number, double amount);
    void payBack(int number, double amount);
    // Reads the account again, so that the window shows what is stored.
    void reload(int number);
    // Reads every account again.
    void reloadAll();
    InputSummModel amountModel(int number, InputSummModel::Purpose purpose);

private:
    TAccount& account(int number);
    const TAccount* find(int number) const;
    // The event of a top-up or pay-back; priority 0 writes it to the database's log too.
    void noteMove(const TAccount& account, const char* direction, double amount);

    Gateway& gateway_;
    TAccountSystem& accounts_;
    TConsole& console_;
    Mode mode_;
};

}  // namespace zk

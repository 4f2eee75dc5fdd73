#pragma once

#include "accounts/zkaccounts.h"

namespace zk {

class Gateway;
struct ToptClientType;

// The account system's switches, top-up limits and discount table as the settings page edits
// them: every change is stored at once, over what the page read, and the running account system
// follows. The database refuses a change of what changed since it was read
// (DbError::changedSinceRead).
class DiscountPageModel {
public:
    struct Offer {
        bool add = false;
        bool update = false;
        bool remove = false;
        friend bool operator==(const Offer&, const Offer&) = default;
    };

    DiscountPageModel(Gateway& gateway, TAccountSystem& accounts, ToptClientType& client)
        : gateway_(gateway), accounts_(accounts), client_(client) {}

    const TAccountSystem& accounts() const { return accounts_; }

    // Switching the account system also lets the club computers offer logons with accounts or
    // stops them; the caller pushes the client options to the computers.
    void setActive(bool on);
    void setAutoBlock(bool on);
    void setSecurityCodes(bool on);
    // Any text is stored as typed: no number counts as 0, and as 100 for the warning limit.
    void setMinAdded(const QString& typed);
    void setWarningAdded(const QString& typed);

    // Reads the switches, the limits and the table into the running account system.
    void reread();
    // The table as the page read it, whatever reads the running system's table meanwhile.
    const QVector<DiscountRow>& rows() const { return rows_; }
    static Offer offer(const QString& summa, const QString& discount, int selectedRow,
                       bool modified);
    // Each returns why the row was refused, translated for the warning box, or empty when it
    // went in; the table is read again afterwards. The database's refusals throw DbError.
    QString add(const QString& summa, const QString& discount);
    QString update(int row, const QString& summa, const QString& discount);
    void remove(int row);

private:
    void rereadTable();
    // Whether a row other than `except` already has this summary or this discount.
    bool taken(double summary, int discount, int except) const;

    Gateway& gateway_;
    TAccountSystem& accounts_;
    ToptClientType& client_;
    ShownTexts shown_;
    QVector<DiscountRow> rows_;
};

}  // namespace zk

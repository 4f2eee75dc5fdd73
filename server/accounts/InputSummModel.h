#pragma once

#include <QString>

namespace zk {

class Gateway;
class TAccount;
class TAccountSystem;

// The amount dialog of the accounts window: the sum of a top-up or of a pay-back of one account,
// held to the account system's limits and to what the account holds.
class InputSummModel {
public:
    enum class Purpose { TopUp, PayBack };
    // What the OK button leads to: the dialog closes, a warning keeps it open, or a question
    // decides.
    struct Verdict {
        enum class Kind { Close, Refuse, Ask };
        Kind kind = Kind::Close;
        QString text;
        friend bool operator==(const Verdict&, const Verdict&) = default;
    };

    // The largest sum one call moves; the database refuses more.
    static constexpr double kLargestAmount = 1e9;

    InputSummModel(Gateway& gateway, const TAccountSystem& accounts, TAccount& account,
                   Purpose purpose)
        : gateway_(gateway), accounts_(accounts), account_(account), purpose_(purpose) {}

    QString caption() const;
    // Number and name of the account.
    QString accountInfo() const;
    // Reads the account again; a pay-back starts with the whole balance filled in.
    QString startText();
    static bool okEnabled(const QString& typed);
    // Reads the account again, so that the balance checked is the stored one.
    Verdict verdict(const QString& typed);

private:
    Gateway& gateway_;
    const TAccountSystem& accounts_;
    TAccount& account_;
    Purpose purpose_;
};

}  // namespace zk

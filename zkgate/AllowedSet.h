#pragma once

#include <QHostAddress>
#include <QString>

#include <map>
#include <set>

namespace zk {

class NftRunner;

// The club computers that may reach the internet, kept in step with an nftables set. Each
// address is added or deleted only when its state changes, so the server's message for every
// computer on every tick costs nothing. When nft refuses a change (the set is gone, as after a
// restart of nftables), the table and the set are made again with every allowed address.
class AllowedSet {
public:
    AllowedSet(NftRunner& nft, QString table, QString set);

    // Makes the table and the set if they are missing and fills the set with what is allowed.
    // Returns false, with the reason in lastError(), when nft refuses.
    bool rebuild();
    bool allow(const QHostAddress& address);
    bool deny(const QHostAddress& address);
    // Brings every address to the state wanted for it (true: allowed) with at most one nft call
    // to add and one to delete, so that a burst of messages costs two runs of nft, not one each.
    bool apply(const std::map<QString, bool>& wanted);
    // Looks at the set as nft has it and mends it: made again when it is gone, and refilled when
    // it lost or gained addresses (nftables restarted from its configuration, or a hand edit).
    bool check();

    bool isAllowed(const QHostAddress& address) const;
    const QString& lastError() const { return lastError_; }

private:
    bool run(const QStringList& arguments, QString* said = nullptr);
    // The command for one address or, with addresses joined by ", ", for several at once.
    QStringList element(const char* verb, const QString& addresses) const;

    NftRunner& nft_;
    QString table_;
    QString set_;
    std::set<QString> allowed_;  // ordered, so that a rebuild gives the same commands each time
    QString lastError_;
};

}  // namespace zk

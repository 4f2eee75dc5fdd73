#pragma once

#include <QHostAddress>
#include <QString>

#include <functional>
#include <map>

namespace zk {

class NftRunner;

// The club computers that may reach the internet, kept in step with an nftables set whose
// elements time out. An address is let out for a lease only: the server's message for it on every
// tick renews the lease once half of it has passed, and when the desk falls silent the kernel
// drops the element at the lease's end, so the gateway fails closed. Only changes and renewals
// reach nft. When nft refuses a change (the set is gone, as after a restart of nftables), the
// table and the set are made again with every address whose lease still runs.
class AllowedSet {
public:
    // Milliseconds of a clock that never goes back; tests give their own.
    using Clock = std::function<qint64()>;
    static constexpr int kDefaultLeaseSeconds = 30;

    AllowedSet(NftRunner& nft, QString table, QString set, int leaseSeconds = kDefaultLeaseSeconds,
               Clock clock = {});

    // Makes the table and the set if they are missing and fills the set with what is allowed.
    // Returns false, with the reason in lastError(), when nft refuses.
    bool rebuild();
    bool allow(const QHostAddress& address);
    bool deny(const QHostAddress& address);
    // Brings every address to the state wanted for it (true: allowed) with at most one nft call
    // to add, one to renew and one to delete, so that a burst of messages costs a few runs of nft,
    // not one each.
    bool apply(const std::map<QString, bool>& wanted);
    // Looks at the set as nft has it and mends it: made again when it is gone, refilled when it
    // lost addresses whose lease runs (nftables restarted from its configuration), and rid of
    // addresses it did not let out (a hand edit).
    bool check();

    bool isAllowed(const QHostAddress& address) const;
    int leaseSeconds() const { return leaseMs_ / 1000; }
    const QString& lastError() const { return lastError_; }

private:
    bool run(const QStringList& arguments, QString* said = nullptr);
    // The command for one element or, joined by ", ", for several at once.
    QStringList element(const char* verb, const QStringList& elements) const;
    // "10.0.0.5 timeout 30s": the address with the rest of its lease, whole seconds, at least one.
    QString leased(const QString& address, qint64 now) const;
    // Forgets the addresses whose lease has run out: the kernel has dropped them already.
    void forgetLapsed(qint64 now);

    NftRunner& nft_;
    QString table_;
    QString set_;
    qint64 leaseMs_;
    Clock clock_;
    // Each allowed address with the end of its lease; ordered, so that a rebuild gives the same
    // commands each time.
    std::map<QString, qint64> leases_;
    QString lastError_;
};

}  // namespace zk

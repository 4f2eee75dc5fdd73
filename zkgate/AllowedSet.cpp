/*
 * Keeps an nftables set of IPv4 addresses in step with a table of leases held here. Each allowed
 * address gets a lease of leaseMs_ and a set element with a matching kernel timeout, so an address
 * that is not renewed drops out of the kernel on its own. allow and deny go through apply, which
 * sends the adds, renewals and deletes and falls back to rebuild on any failure. check compares
 * the kernel's listing with the leases and mends the difference. Every step first forgets lapsed
 * leases, by a clock that can be supplied.
 */
#include "zkgate/AllowedSet.h"

#include "zkgate/NftRunner.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <set>

namespace zk {
namespace {

qint64 steadyMs() {
    // The timer starts on the first call, so times count from there and never go back.
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

}  // namespace

AllowedSet::AllowedSet(NftRunner& nft, QString table, QString set, int leaseSeconds, Clock clock)
    : nft_(nft),
      table_(std::move(table)),
      set_(std::move(set)),
      leaseMs_(qint64(std::max(2, leaseSeconds)) * 1000),
      clock_(clock ? std::move(clock) : Clock(steadyMs)) {}

bool AllowedSet::rebuild() {
    const qint64 now = clock_();
    // Lapsed leases are dropped first, so they are not put back.
    forgetLapsed(now);
    // "add" leaves an existing table or set as it is; the flush then starts the set afresh.
    if (!run({QStringLiteral("add"), QStringLiteral("table"), QStringLiteral("inet"), table_}) ||
        !run({QStringLiteral("add"), QStringLiteral("set"), QStringLiteral("inet"), table_, set_,
              QStringLiteral("{"), QStringLiteral("type"), QStringLiteral("ipv4_addr"),
              QStringLiteral(";"), QStringLiteral("flags"), QStringLiteral("timeout"),
              QStringLiteral(";"), QStringLiteral("}")}) ||
        !run({QStringLiteral("flush"), QStringLiteral("set"), QStringLiteral("inet"), table_,
              set_})) {
        return false;
    }
    // Each remaining lease is re-added with its own time left, one command per address. The first
    // failure ends the rebuild.
    for (const auto& [address, end] : leases_) {
        if (!run(element("add", {leased(address, now)}))) {
            return false;
        }
    }
    return true;
}

bool AllowedSet::allow(const QHostAddress& address) {
    return apply({{address.toString(), true}});
}

bool AllowedSet::deny(const QHostAddress& address) {
    return apply({{address.toString(), false}});
}

bool AllowedSet::apply(const std::map<QString, bool>& wanted) {
    const qint64 now = clock_();
    forgetLapsed(now);
    QStringList added;
    QStringList renewed;
    QStringList deleted;
    for (const auto& [address, allowed] : wanted) {
        const auto lease = leases_.find(address);
        // A new address gets a full lease and an element with the full timeout.
        if (allowed && lease == leases_.end()) {
            leases_.emplace(address, now + leaseMs_);
            added.append(leased(address, now));
        } else if (allowed && lease->second - now < leaseMs_ / 2) {
            lease->second = now + leaseMs_;
            renewed.append(address);
        } else if (!allowed && lease != leases_.end()) {
            leases_.erase(lease);
            deleted.append(address);
        }
    }
    // The kernel keeps an element's first time-out when it is added again, so a renewal takes the
    // element out and puts it back in one transaction; adding it first keeps the delete from
    // failing on an element that ran out a moment ago.
    QStringList renewal;
    if (!renewed.isEmpty()) {
        QStringList fresh;
        for (const QString& address : renewed) {
            fresh.append(leased(address, now));
        }
        // All three steps go as one nft call, with ";" arguments between the commands.
        renewal = element("add", fresh) + QStringList{QStringLiteral(";")} +
                  element("delete", renewed) + QStringList{QStringLiteral(";")} +
                  element("add", fresh);
    }
    // The first failing step stops the rest. rebuild then rewrites the set from leases_, which
    // already holds the wanted state.
    const bool done = (added.isEmpty() || run(element("add", added))) &&
                      (renewal.isEmpty() || run(renewal)) &&
                      (deleted.isEmpty() || run(element("delete", deleted)));
    return done || rebuild();
}

bool AllowedSet::check() {
    QString listing;
    // A failed listing, for example a missing table or set, leads straight to a rebuild.
    if (!run({QStringLiteral("list"), QStringLiteral("set"), QStringLiteral("inet"), table_, set_},
             &listing)) {
        return rebuild();
    }
    const qint64 now = clock_();
    forgetLapsed(now);
    std::set<QString> present;
    static const QRegularExpression address(QStringLiteral("\\b\\d{1,3}(?:\\.\\d{1,3}){3}\\b"));
    // Only text after "elements" is scanned, so no dotted quad before it is taken for an element.
    const qsizetype elements = listing.indexOf(QStringLiteral("elements"));
    for (const QRegularExpressionMatch& m :
         address.globalMatch(elements < 0 ? QString() : listing.mid(elements))) {
        present.insert(m.captured());
    }
    bool mended = true;
    for (const auto& [missing, end] : leases_) {
        if (present.count(missing) == 0) {
            // Every missing or stray address is tried, even after a failure; the result is false
            // if any try failed.
            mended = run(element("add", {leased(missing, now)})) && mended;
        }
    }
    for (const QString& stray : present) {
        if (leases_.count(stray) == 0) {
            mended = run(element("delete", {stray})) && mended;
        }
    }
    return mended;
}

bool AllowedSet::isAllowed(const QHostAddress& address) const {
    const auto lease = leases_.find(address.toString());
    // The lease counts only while its end lies ahead; lapsed leases are not removed here.
    return lease != leases_.end() && lease->second > clock_();
}

void AllowedSet::forgetLapsed(qint64 now) {
    // A lease ending exactly now counts as lapsed.
    std::erase_if(leases_, [now](const auto& lease) { return lease.second <= now; });
}

QString AllowedSet::leased(const QString& address, qint64 now) const {
    const auto lease = leases_.find(address);
    const qint64 leftMs = lease == leases_.end() ? leaseMs_ : lease->second - now;
    return QStringLiteral("%1 timeout %2s")
        .arg(address)
        .arg(std::max<qint64>(1, (leftMs + 999) / 1000));
}

bool AllowedSet::run(const QStringList& arguments, QString* said) {
    QString text;
    if (nft_.run(arguments, &text)) {
        if (said) {
            *said = text;
        }
        return true;
    }
    // Keeps the failed command and nft's output for the caller to report.
    lastError_ = arguments.join(u' ') + QStringLiteral(": ") + text;
    return false;
}

QStringList AllowedSet::element(const char* verb, const QStringList& elements) const {
    return {QLatin1String(verb),
            QStringLiteral("element"),
            QStringLiteral("inet"),
            table_,
            set_,
            QStringLiteral("{"),
            elements.join(QStringLiteral(", ")),
            QStringLiteral("}")};
}

}  // namespace zk

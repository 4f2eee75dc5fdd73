#include "zkgate/AllowedSet.h"

#include "zkgate/NftRunner.h"

#include <QRegularExpression>

namespace zk {

AllowedSet::AllowedSet(NftRunner& nft, QString table, QString set)
    : nft_(nft), table_(std::move(table)), set_(std::move(set)) {}

bool AllowedSet::rebuild() {
    // "add" leaves an existing table or set as it is; the flush then starts the set afresh.
    if (!run({QStringLiteral("add"), QStringLiteral("table"), QStringLiteral("inet"), table_}) ||
        !run({QStringLiteral("add"), QStringLiteral("set"), QStringLiteral("inet"), table_, set_,
              QStringLiteral("{"), QStringLiteral("type"), QStringLiteral("ipv4_addr"),
              QStringLiteral(";"), QStringLiteral("}")}) ||
        !run({QStringLiteral("flush"), QStringLiteral("set"), QStringLiteral("inet"), table_,
              set_})) {
        return false;
    }
    for (const QString& address : allowed_) {
        if (!run(element("add", address))) {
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
    QStringList added;
    QStringList deleted;
    for (const auto& [address, allowed] : wanted) {
        if (allowed && allowed_.insert(address).second) {
            added.append(address);
        } else if (!allowed && allowed_.erase(address) > 0) {
            deleted.append(address);
        }
    }
    const QString separator = QStringLiteral(", ");
    const bool done = (added.isEmpty() || run(element("add", added.join(separator)))) &&
                      (deleted.isEmpty() || run(element("delete", deleted.join(separator))));
    return done || rebuild();
}

bool AllowedSet::check() {
    QString listing;
    if (!run({QStringLiteral("list"), QStringLiteral("set"), QStringLiteral("inet"), table_, set_},
             &listing)) {
        return rebuild();
    }
    std::set<QString> present;
    static const QRegularExpression address(QStringLiteral("\\b\\d{1,3}(?:\\.\\d{1,3}){3}\\b"));
    const qsizetype elements = listing.indexOf(QStringLiteral("elements"));
    for (const QRegularExpressionMatch& m :
         address.globalMatch(elements < 0 ? QString() : listing.mid(elements))) {
        present.insert(m.captured());
    }
    bool mended = true;
    for (const QString& missing : allowed_) {
        if (present.count(missing) == 0) {
            mended = run(element("add", missing)) && mended;
        }
    }
    for (const QString& stray : present) {
        if (allowed_.count(stray) == 0) {
            mended = run(element("delete", stray)) && mended;
        }
    }
    return mended;
}

bool AllowedSet::isAllowed(const QHostAddress& address) const {
    return allowed_.count(address.toString()) > 0;
}

bool AllowedSet::run(const QStringList& arguments, QString* said) {
    QString text;
    if (nft_.run(arguments, &text)) {
        if (said) {
            *said = text;
        }
        return true;
    }
    lastError_ = arguments.join(u' ') + QStringLiteral(": ") + text;
    return false;
}

QStringList AllowedSet::element(const char* verb, const QString& addresses) const {
    return {QLatin1String(verb),
            QStringLiteral("element"),
            QStringLiteral("inet"),
            table_,
            set_,
            QStringLiteral("{"),
            addresses,
            QStringLiteral("}")};
}

}  // namespace zk

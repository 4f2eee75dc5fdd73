/*
 * Builds the club options page's rows from the loaded options and turns each edited text into the
 * text that is stored. `reread` clears the rows and `shown_`, then loads the options through
 * `LoadOptions` with `shown_`. It appends one row per option with its key, translated name,
 * display text and `Kind`. `storedValue` converts the text by `Kind`: it clamps whole numbers, and
 * it checks sums and addresses, throwing `std::invalid_argument` with a translated message.
 * `store` writes that result through `Store` over `shown_`, then keeps the typed text as the row's
 * value.
 */
#include "settings/ClubOptionsPageModel.h"

#include "base/ValueText.h"
#include "base/zkcommon.h"
#include "gateway/Gateway.h"
#include "lang/ZKlangutils.h"
#include "options/Store.h"
#include "options/StoreKeys.h"
#include "options/TOptions.h"

#include <algorithm>
#include <stdexcept>

#include <QHostAddress>

namespace zk {
namespace {

// These are the bounds `storedValue` applies. VIP values above 500 are capped at 500, and repair
// minutes above 1400 fall back to the key's default text.
constexpr int kLongestRepair = 1400;
constexpr int kHighestVip = 500;
// The desk's list, its datagrams and the tick are measured with a few hundred computers.
constexpr int kMostComputers = 1000;

QString yesNo(bool on) {
    return Translate(on ? QStringLiteral("Yes") : QStringLiteral("No"));
}

QString number(double value) {
    // Uses up to 15 significant digits, so 12.5 shows as "12.5" and 1000000 as "1000000".
    return QString::number(value, 'g', 15);
}

}  // namespace

void ClubOptionsPageModel::reread(TOptions& o, ToptClientType& client) {
    rows_.clear();
    shown_.clear();
    // Without a connection, both the rows and `shown_` stay empty.
    if (!gateway_.IsConnected()) {
        return;
    }
    LoadOptions(gateway_, o, client, &shown_);
    // Each row's name is the translation of its key's name. `help` later translates that key name
    // with "Info" appended.
    const auto row = [this](const store::KeyText& key, QString value, Kind kind) {
        rows_.append({key, Translate(key.name), std::move(value), kind});
    };
    row(store::kOnlyPrePayMode, yesNo(o.OnlyPrePayMode), Kind::YesNo);
    row(store::kPostPayMode,
        Translate(o.PostPayMode ? QStringLiteral("ModePostpay") : QStringLiteral("ModePrepay")),
        Kind::PayMode);
    row(store::kEnableChangeForPackets, yesNo(o.EnableChangeForPackets), Kind::YesNo);
    row(store::kMaximumTrustPostPay, number(o.MaximumTrustPostPay), Kind::Money);
    row(store::kStartMoneyMaximum, number(o.StartMoneyMaximum), Kind::Money);
    row(store::kStartMoneyMinimum, number(o.StartMoneyMinimum), Kind::Money);
    row(store::kAddMoneyMinimum, number(o.AddMoneyMinimum), Kind::Money);
    row(store::kAddMoneyMaximum, number(o.AddMoneyMaximum), Kind::Money);
    row(store::kClubName, o.ClubName, Kind::Text);
    row(store::kCurrency, o.Currency, Kind::Text);
    row(store::kUnixServerIP, o.UnixServerIP, Kind::Address);
    // `MaxComputers` is read through `Store` with the same `shown_` rather than taken from the
    // options record.
    row(store::kMaxComputers, QString::number(Store(gateway_, &shown_).read(store::kMaxComputers)),
        Kind::Whole);
    row(store::kMinutsForLongRepair, QString::number(o.MinutsForLongRepair), Kind::Whole);
    row(store::kVIPk, QString::number(o.VIPk), Kind::Whole);
}

QStringList ClubOptionsPageModel::choices(int row) const {
    // There is no bounds check: `row` must index an existing row.
    switch (rows_[row].kind) {
        case Kind::YesNo:
            return {Translate(QStringLiteral("Yes")), Translate(QStringLiteral("No"))};
        case Kind::PayMode:
            return {Translate(QStringLiteral("ModePrepay")),
                    Translate(QStringLiteral("ModePostpay"))};
        default:
            return {};
    }
}

QString ClubOptionsPageModel::help(int row) const {
    return Translate(rows_[row].key.name + QStringLiteral("Info"));
}

QString ClubOptionsPageModel::storedValue(int row, const QString& typed) const {
    const Row& r = rows_[row];
    switch (r.kind) {
        case Kind::YesNo:
            // The typed text must equal the translated choice exactly; anything else stores false.
            return BoolText(typed == Translate(QStringLiteral("Yes")));
        case Kind::PayMode:
            return BoolText(typed == Translate(QStringLiteral("ModePostpay")));
        case Kind::Whole: {
            // A negative number becomes 0, as does text that is no number. For example, VIP "700"
            // gives "500" and max computers "0" gives "1" or "5000" gives "1000". The only other
            // whole-number row is the long repair time, where "2000" gives its default text.
            const int value = std::max(0, integerOr(typed, 0));
            if (r.key.name == store::kVIPk.name) {
                return QString::number(std::min(value, kHighestVip));
            }
            if (r.key.name == store::kMaxComputers.name) {
                return QString::number(std::clamp(value, 1, kMostComputers));
            }
            return value > kLongestRepair ? QString(store::kMinutsForLongRepair.defaultText)
                                          : QString::number(value);
        }
        case Kind::Money: {
            // A sum that is no number would be read as 0 later, and a minimum of 0 lets sessions
            // start for nothing: it is refused here instead.
            const std::optional<double> sum = MoneyOf(typed);
            if (!sum || *sum < 0) {
                const QString why =
                    Translate(QStringLiteral("ErrOptionNotMoney")) + QStringLiteral(": ") + r.name;
                throw std::invalid_argument(why.toStdString());
            }
            // The trimmed typed text is stored, not a reformatted sum.
            return typed.trimmed();
        }
        case Kind::Address: {
            // A typo would silently send every internet message nowhere: only an address in its
            // plain form is kept, as the database keeps the computers' addresses.
            const QString address = typed.trimmed();
            QHostAddress parsed;
            // The address must parse, and it must print back exactly as typed after trimming, so a
            // form that parses but prints differently is refused.
            if (!parsed.setAddress(address) || parsed.toString() != address) {
                const QString why = Translate(QStringLiteral("ErrOptionNotAddress")) +
                                    QStringLiteral(": ") + r.name;
                throw std::invalid_argument(why.toStdString());
            }
            return address;
        }
        case Kind::Text:
            break;
    }
    // Text rows are stored exactly as typed, without trimming.
    return typed;
}

void ClubOptionsPageModel::store(int row, const QString& typed) {
    if (row < 0 || row >= rows_.size()) {
        return;
    }
    // `storedValue` can throw before anything is written. The row's shown value changes only after
    // the write returns.
    Store(gateway_, &shown_).write(rows_[row].key, storedValue(row, typed));
    rows_[row].value = typed;
}

}  // namespace zk

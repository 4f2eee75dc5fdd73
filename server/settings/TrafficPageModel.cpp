/*
 * Holds the traffic page's state over a Gateway. reread loads the megabyte price and size into the
 * shared TOptions and reloads the mappings, reading through a Store that notes in shown_ what it
 * read; every later write goes through a Store on the same shown_. Each setter writes and then
 * reads the value back into options_, so the running options hold what was stored. add checks its
 * input before it changes anything, and add and remove both reread afterwards.
 */
#include "settings/TrafficPageModel.h"

#include "base/zkcommon.h"
#include "gateway/Gateway.h"
#include "lang/ZKlangutils.h"
#include "options/Store.h"
#include "options/TOptions.h"

#include <QHostAddress>
#include <QLocale>

#include <stdexcept>

namespace zk {

namespace {

// Example: key "ErrTrafficListenPort" and typed "70000" give the translated text followed by
// "70000" in double quotes, thrown through toStdString.
[[noreturn]] void refuse(const char* key, const QString& typed) {
    const QString message = Translate(key) + QStringLiteral(" \"") + typed + u'"';
    throw std::invalid_argument(message.toStdString());
}

}  // namespace

const QStringList& TrafficPageModel::megabyteSizes() {
    // Built once. The first entry is the store's default text, so the default is offered first.
    static const QStringList sizes = {store::kTrafficByteInMB.defaultText,
                                      QStringLiteral("1024000"), QStringLiteral("1000000"),
                                      QStringLiteral("838860")};
    return sizes;
}

void TrafficPageModel::reread() {
    // Cleared first, so shown_ holds only what this read saw.
    shown_.clear();
    Store values(gateway_, &shown_);
    options_.TrafficByteInMB = values.read(store::kTrafficByteInMB);
    options_.TrafficCost = values.read(store::kTrafficCost);
    mappings_.LoadMappings(gateway_);
}

TrafficPageModel::Offer TrafficPageModel::offer(const QString& listenPort, const QString& mappedIp,
                                                const QString& mappedPort, int selectedRow) {
    // Add asks only that all three fields be non-empty; their values are checked in add. Remove
    // asks only for a selected row.
    return {!listenPort.isEmpty() && !mappedIp.isEmpty() && !mappedPort.isEmpty(),
            selectedRow >= 0};
}

quint16 TrafficPageModel::requirePort(const QString& typed, const char* errorKey) {
    // Whatever integerOr yields outside 1 to 65535, its fallback 0 included, is refused.
    const int port = integerOr(typed.trimmed(), 0);
    if (port < 1 || port > 65535) {
        refuse(errorKey, typed);
    }
    return quint16(port);
}

void TrafficPageModel::add(const QString& listenPort, const QString& mappedIp,
                           const QString& mappedPort) {
    const quint16 listen = requirePort(listenPort, "ErrTrafficListenPort");
    const quint16 port = requirePort(mappedPort, "ErrTrafficMappedPort");
    const QString ip = mappedIp.trimmed();
    // A null QHostAddress means the text is no IPv4 or IPv6 address, so host names are refused.
    // The ports are checked first, so a bad port is reported before a bad address.
    if (QHostAddress(ip).isNull()) {
        refuse("ErrTrafficMappedIp", mappedIp);
    }
    // Should the insert throw, the reread is skipped.
    TMappings::InsertMapping(gateway_, listen, port, ip);
    reread();
}

void TrafficPageModel::remove(int row) {
    // A row out of range changes nothing, but the list is still read again.
    if (row >= 0 && row < mappings().size()) {
        TMappings::DeleteMapping(gateway_, mappings()[row]);
    }
    reread();
}

bool TrafficPageModel::active() {
    // Read anew on each call and not kept in options_.
    return Store(gateway_, &shown_).read(store::kActivateTrafficControl);
}

void TrafficPageModel::setActive(bool on) {
    Store(gateway_, &shown_).write(store::kActivateTrafficControl, on);
}

int TrafficPageModel::megabyteIndex() const {
    // Matched as text: a stored size of 1000000 gives index 2, and any size not in the list gives
    // −1.
    return int(megabyteSizes().indexOf(QString::number(options_.TrafficByteInMB)));
}

void TrafficPageModel::setMegabyte(int index) {
    // An index out of range, such as −1 from an empty choice, writes nothing.
    if (index < 0 || index >= megabyteSizes().size()) {
        return;
    }
    Store values(gateway_, &shown_);
    values.write(store::kTrafficByteInMB, megabyteSizes()[index]);
    options_.TrafficByteInMB = values.read(store::kTrafficByteInMB);
}

QString TrafficPageModel::priceText() const {
    return QString::number(options_.TrafficCost, 'g', QLocale::FloatingPointShortest);
}

void TrafficPageModel::setPrice(const QString& typed) {
    const std::optional<double> price = MoneyOf(typed);
    Store values(gateway_, &shown_);
    // A price that MoneyOf rejects, or below 0, falls back to the store's default text; the stored
    // text is the shortest form, e.g. "2.5".
    const double value =
        price && *price >= 0 ? *price : ParseMoney(store::kTrafficCost.defaultText);
    values.write(store::kTrafficCost, QString::number(value, 'g', QLocale::FloatingPointShortest));
    options_.TrafficCost = values.read(store::kTrafficCost);
}

}  // namespace zk

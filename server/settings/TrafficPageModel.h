#pragma once

#include "options/Store.h"
#include "traffic/TMappings.h"

#include <QStringList>

#include <optional>

namespace zk {

class Gateway;
struct TOptions;

// What the traffic page decides: the switch, the price of a megabyte and its size, and the
// mappings. The prices are in force at once; the switch and the mappings at the next logon,
// when the relay opens its ports. Each is stored over what the page read of it, and refused
// (DbError::changedSinceRead) when that changed since.
class TrafficPageModel {
public:
    struct Offer {
        bool add = false;
        bool remove = false;
        friend bool operator==(const Offer&, const Offer&) = default;
    };

    TrafficPageModel(Gateway& gateway, TOptions& options) : gateway_(gateway), options_(options) {}

    // The sizes of a megabyte the club may charge by, in the order offered.
    static const QStringList& megabyteSizes();

    // Reads the mappings, and the price and size of a megabyte into the running options.
    void reread();
    const QVector<TMapping>& mappings() const { return mappings_.items(); }
    static Offer offer(const QString& listenPort, const QString& mappedIp,
                       const QString& mappedPort, int selectedRow);

    // Refuses a port outside 1 to 65535 or an address that is no IP address with
    // std::invalid_argument and a text for the manager; the database's refusals throw DbError.
    // The list is read again after each change.
    void add(const QString& listenPort, const QString& mappedIp, const QString& mappedPort);
    void remove(int row);

    bool active();
    void setActive(bool on);
    // The position of the club's megabyte among megabyteSizes(), -1 when it is none of them.
    int megabyteIndex() const;
    void setMegabyte(int index);
    QString priceText() const;
    // A typed price that is no number, or below 0, is stored as 5.
    void setPrice(const QString& typed);

private:
    static quint16 requirePort(const QString& typed, const char* errorKey);

    Gateway& gateway_;
    TOptions& options_;
    TMappings mappings_;
    ShownTexts shown_;
};

}  // namespace zk

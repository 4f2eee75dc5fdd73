#pragma once

#include <QString>
#include <functional>

namespace zk {

class TClub;
class ZKServerCore;

// Printer control: charges the pages of the print log to the sessions of the computers that
// printed them. Loaded at logon, it scans the log on every tick while its switch is on.
class TPrinterSystem {
public:
    // Turns a machine name or address into a dotted IPv4 address; empty when it cannot.
    using Resolver = std::function<QString(const QString& name)>;

    TPrinterSystem(ZKServerCore& core, TClub& club);

    void setResolver(Resolver resolver) { resolve_ = std::move(resolver); }

    // Fills the logon, log-off and tick steps that belong to printer control.
    void attach();
    // The club's page price becomes the printer page's price.
    void Load();
    // Charges the print jobs logged since the last scan.
    void Scan();

private:
    void charge(const QString& source, int pages);

    ZKServerCore& core_;
    TClub& club_;
    Resolver resolve_;
    bool loaded_ = false;
};

// The host-name resolution of the system: the first IPv4 address of the name.
QString resolveIPv4(const QString& name);

}  // namespace zk

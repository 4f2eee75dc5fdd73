#pragma once

#include "core/Slot.h"

#include <QStringList>

namespace zk {

// What the logon chain loads and the log-off tears down, in the subsystems that own it. Every
// step is required: the assembly's missingSteps() names any that a subsystem no longer fills.
struct LogonLoaders {
    Slot<void()> switchEndpointOn{"switchEndpointOn"};
    Slot<void()> loadComputers{"loadComputers"};
    Slot<void()> loadGoods{"loadGoods"};
    Slot<void()> loadMappings{"loadMappings"};
    Slot<void()> startTrafficControl{"startTrafficControl"};
    Slot<void()> startPrinterScanner{"startPrinterScanner"};
    Slot<void()> pushClientOptions{"pushClientOptions"};
    Slot<void()> loadTariffs{"loadTariffs"};
    Slot<int()> loadAccounts{"loadAccounts", 0};  // the number of accounts
    Slot<void()> deleteReportFiles{"deleteReportFiles"};
    Slot<void()> requestExtendedInfo{"requestExtendedInfo"};

    Slot<void()> stopTrafficControl{"stopTrafficControl"};
    Slot<void()> freePrinterScanner{"freePrinterScanner"};
    Slot<void()> freeComputersAndTariffs{"freeComputersAndTariffs"};
    Slot<void()> updateEndpoint{"updateEndpoint"};

    // The names of the required steps that nothing filled.
    QStringList missing() const;
};

// The work of the 5000 ms tick that belongs to other subsystems.
struct TickSteps {
    // A manager's server reads the marks instead of writing them.
    Slot<void()> readUncontrolState{"readUncontrolState"};
    Slot<void()> notifyClients{"notifyClients"};
    Slot<void()> warnFiveMinutes{"warnFiveMinutes"};
    Slot<void()> autoKillTasks{"autoKillTasks"};
    Slot<void()> scanPrinters{"scanPrinters"};
    Slot<void()> expireAuthorizations{"expireAuthorizations"};
    // Whether a reload was asked for: its answer redraws the computers.
    Slot<bool()> reloadSessions{"reloadSessions", false};

    QStringList missing() const;
};

// Adds the name of every required step that is still empty.
template <class... Slots>
QStringList missingSlots(const Slots&... slots) {
    QStringList names;
    ((slots.missing() ? names << QLatin1String(slots.name()) : names), ...);
    return names;
}

}  // namespace zk

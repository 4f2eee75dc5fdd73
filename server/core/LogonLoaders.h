#pragma once

#include "core/Slot.h"

#include <QStringList>

namespace zk {

// What the logon chain loads and the log-off tears down, in the subsystems that own it. Every
// step is required: the assembly's missingSteps() names any that a subsystem no longer fills.
struct LogonLoaders {
    Slot<void()> switchEndpointOn{"switchEndpointOn", SlotNeed::Required};
    Slot<void()> loadComputers{"loadComputers", SlotNeed::Required};
    Slot<void()> loadGoods{"loadGoods", SlotNeed::Required};
    Slot<void()> loadMappings{"loadMappings", SlotNeed::Required};
    Slot<void()> startTrafficControl{"startTrafficControl", SlotNeed::Required};
    Slot<void()> startPrinterScanner{"startPrinterScanner", SlotNeed::Required};
    Slot<void()> pushClientOptions{"pushClientOptions", SlotNeed::Required};
    Slot<void()> loadTariffs{"loadTariffs", SlotNeed::Required};
    Slot<int()> loadAccounts{"loadAccounts", SlotNeed::Required, 0};  // the number of accounts
    Slot<void()> deleteReportFiles{"deleteReportFiles", SlotNeed::Required};
    Slot<void()> requestExtendedInfo{"requestExtendedInfo", SlotNeed::Required};

    Slot<void()> stopTrafficControl{"stopTrafficControl", SlotNeed::Required};
    Slot<void()> freePrinterScanner{"freePrinterScanner", SlotNeed::Required};
    Slot<void()> freeComputersAndTariffs{"freeComputersAndTariffs", SlotNeed::Required};
    Slot<void()> updateEndpoint{"updateEndpoint", SlotNeed::Required};

    // The names of the required steps that nothing filled.
    QStringList missing() const;
};

// The work of the 5000 ms tick that belongs to other subsystems.
struct TickSteps {
    // A manager's server reads the marks instead of writing them.
    Slot<void()> readUncontrolState{"readUncontrolState", SlotNeed::Required};
    Slot<void()> notifyClients{"notifyClients", SlotNeed::Required};
    Slot<void()> warnFiveMinutes{"warnFiveMinutes", SlotNeed::Required};
    Slot<void()> autoKillTasks{"autoKillTasks", SlotNeed::Required};
    Slot<void()> scanPrinters{"scanPrinters", SlotNeed::Required};
    Slot<void()> expireAuthorizations{"expireAuthorizations", SlotNeed::Required};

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

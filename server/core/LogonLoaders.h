#pragma once

#include <functional>

namespace zk {

// What the logon chain loads and the log-off tears down, in the subsystems that own it. Each
// step that a subsystem does not fill stays a no-op.
struct LogonLoaders {
    std::function<void()> switchEndpointOn;
    std::function<void()> loadComputers;
    std::function<void()> loadGoods;
    std::function<void()> loadMappings;
    std::function<void()> startTrafficControl;
    std::function<void()> startPrinterScanner;
    std::function<void()> pushClientOptions;
    std::function<void()> loadTariffs;
    std::function<int()> loadAccounts;  // returns the number of accounts
    std::function<void()> deleteReportFiles;
    std::function<void()> requestExtendedInfo;

    std::function<void()> stopTrafficControl;
    std::function<void()> freePrinterScanner;
    std::function<void()> freeComputersAndTariffs;
    std::function<void()> updateEndpoint;
};

// The work of the 5000 ms tick that belongs to other subsystems.
struct TickSteps {
    std::function<void()> readUncontrolState;  // a manager's server, instead of writing marks
    std::function<void()> notifyClients;
    std::function<void()> warnFiveMinutes;
    std::function<void()> autoKillTasks;
    std::function<void()> scanPrinters;
    std::function<void()> expireAuthorizations;
};

}  // namespace zk

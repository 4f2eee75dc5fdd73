/*
 * Names the logon, log-off and tick steps that no subsystem has filled, passing every slot to
 * missingSlots in declaration order.
 */
#include "core/LogonLoaders.h"

namespace zk {

QStringList LogonLoaders::missing() const {
    // A slot added to a struct must also be listed here, or missing() never reports it.
    return missingSlots(switchEndpointOn, loadComputers, loadGoods, loadMappings,
                        startTrafficControl, startPrinterScanner, pushClientOptions, loadTariffs,
                        loadAccounts, deleteReportFiles, requestExtendedInfo, stopTrafficControl,
                        freePrinterScanner, freeComputersAndTariffs, updateEndpoint);
}

QStringList TickSteps::missing() const {
    return missingSlots(readUncontrolState, notifyClients, warnFiveMinutes, autoKillTasks,
                        scanPrinters, expireAuthorizations, reloadSessions);
}

}  // namespace zk

#pragma once

#include "accounts/zkaccounts.h"
#include "club/TClub.h"
#include "commands/SessionCommands.h"
#include "core/ZKServerCore.h"
#include "hardware/HardwareControl.h"
#include "link/ClientAuthorization.h"
#include "link/ClientLink.h"
#include "link/TaskKilling.h"
#include "printer/TPrinterSystem.h"
#include "traffic/TrafficControl.h"

namespace zk {

// The whole server without its windows, built in the one order its parts rely on: the core,
// the club, the link to the club computers, the accounts and what talks to the computers on
// their behalf. The program, the tests and the benchmarks all build it here.
class ClubServer {
public:
    ClubServer(const Clock& clock, ZkRegistry registry, Beeper& beeper);
    ClubServer(const ClubServer&) = delete;
    ClubServer& operator=(const ClubServer&) = delete;

    ZKServerCore& core() { return core_; }
    TClub& club() { return club_; }
    ClientLink& link() { return link_; }
    TAccountSystem& accounts() { return accounts_; }
    ClientAuthorization& authorization() { return authorization_; }
    TaskKilling& killing() { return killing_; }
    SessionCommands& commands() { return commands_; }
    TPrinterSystem& printer() { return printer_; }
    HardwareControl& hardware() { return hardware_; }
    TrafficControl& traffic() { return traffic_; }

    // The required steps of the logon chain, the tick and the sessions that no part filled.
    QStringList missingSteps() const;

private:
    ZKServerCore core_;
    TClub club_;
    ClientLink link_;
    TAccountSystem accounts_;
    ClientAuthorization authorization_;
    TaskKilling killing_;
    SessionCommands commands_;
    TPrinterSystem printer_;
    HardwareControl hardware_;
    TrafficControl traffic_;
};

}  // namespace zk

#pragma once

namespace zk {

class TAccountSystem;
class TClub;
class ZKServerCore;

// Loads the accounts at logon, switches the account commands with the system, and lets the
// sessions name their customers.
void attachAccounts(ZKServerCore& core, TClub& club, TAccountSystem& accounts);

}  // namespace zk

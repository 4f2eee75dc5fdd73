/*
 * Fills two hooks. The accounts loader reads every account through the gateway, records whether
 * the account system is on, and returns how many accounts it read. The club's account-name lookup
 * returns an account's name, or the number itself as text when no listed account has it.
 */
#include "accounts/AccountsGlue.h"

#include "accounts/zkaccounts.h"
#include "club/TClub.h"
#include "core/ZKServerCore.h"

namespace zk {

void attachAccounts(ZKServerCore& core, TClub& club, TAccountSystem& accounts) {
    core.loaders().loadAccounts.fill([&core, &accounts] {
        accounts.LoadAll(core.gateway());
        core.setAccountSystemOn(accounts.bEnabled);
        return accounts.count();
    });
    club.hooks().accountName.fill([&accounts](int number) {
        const int i = accounts.IndexOfNumber(number);
        return i < 0 ? QString::number(number) : accounts.at(i).name;
    });
}

}  // namespace zk

/*
 * Builds the club server from its parts, handing each the core and the other parts it needs. It
 * then attaches the accounts, the printer and the hardware, and fills the step that deletes cached
 * report files. Finally it writes one console error for each loader, tick step or club hook that
 * is still unfilled.
 */
#include "assembly/ClubServer.h"

#include "accounts/AccountsGlue.h"
#include "lang/ZKlangutils.h"
#include "reports/ReportFiles.h"

namespace zk {

ClubServer::ClubServer(const Clock& clock, ZkRegistry registry, Beeper& beeper)
    : core_(clock, std::move(registry), beeper),
      club_(core_),
      link_(core_, club_),
      authorization_(core_, club_, link_, accounts_),
      killing_(core_, club_, link_),
      commands_(core_, club_, link_),
      printer_(core_, club_),
      hardware_(core_, club_),
      traffic_(core_, club_) {
    attachAccounts(core_, club_, accounts_);
    printer_.attach();
    hardware_.attach(link_);
    // The filled step removes the report files in the cache folder.
    core_.loaders().deleteReportFiles.fill([] { ReportFiles::inCacheFolder().remove(); });
    // A build that forgot to wire a part still runs, but the operator sees what is missing.
    for (const QString& step : missingSteps()) {
        // Each missing step gets its own line, shown as the translated message followed by the
        // step in brackets.
        core_.console().Add(kIconError, kPriorityDetail,
                            Translate("ErrMissingStep") + QStringLiteral(" [") + step + u']');
    }
}

QStringList ClubServer::missingSteps() const {
    // The list runs loaders first, then tick steps, then club hooks.
    return core_.loaders().missing() + core_.tickSteps().missing() + club_.hooks().missing();
}

}  // namespace zk

/*
 * Ties printer control into the core's logon, log-off and tick steps. Logon copies the stored page
 * price into the options and allows scanning, log-off stops it, and each tick may post one
 * PrinterCharge call to the database worker. The worker's answer lists the charged jobs, and
 * announce matches each to a desk computer's current session, updates the club's copy and writes a
 * console event. loaded_ and scanPosted_ gate the ticks, so a scan starts only after Load and not
 * while an earlier one is posted and the worker still has calls waiting.
 */
#include "printer/TPrinterSystem.h"

#include "base/ValueText.h"
#include "base/zkcommon.h"
#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "gateway/DbWorker.h"
#include "gateway/ProcCall.h"
#include "lang/ZKlangutils.h"
#include "printer/PrinterPageModel.h"

namespace zk {

TPrinterSystem::TPrinterSystem(ZKServerCore& core, TClub& club) : core_(core), club_(club) {}

void TPrinterSystem::attach() {
    core_.loaders().startPrinterScanner.fill([this] { Load(); });
    core_.loaders().freePrinterScanner.fill([this] { loaded_ = false; });
    core_.tickSteps().scanPrinters.fill([this] { Scan(); });
}

void TPrinterSystem::Load() {
    core_.options().DefaultPrinterPrice = PrinterPagePrice(core_.gateway());
    loaded_ = true;
}

void TPrinterSystem::Scan() {
    Gateway& gateway = core_.gateway();
    DbWorker& worker = gateway.worker();
    // A set posted flag alone does not block: when the worker has nothing waiting, as when its
    // answer was dropped at log-off, the flag is stale and a new scan goes ahead.
    if (core_.isManager() || !gateway.IsConnected() || !loaded_ ||
        !core_.options().printersActive || (scanPosted_ && worker.waiting() > 0)) {
        return;
    }
    // The database charges the jobs and moves the scan pointer in one transaction, so that neither
    // a crash nor a second desk charges a job twice; the desk announces what it charged.
    scanPosted_ = true;
    worker.post(
        ProcCall(QStringLiteral("PrinterCharge")),
        [this](const ResultSet& jobs) {
            // Cleared before the jobs are announced, so whatever announce does, the next tick may
            // scan again.
            scanPosted_ = false;
            core_.guarded(
                [&] {
                    for (int row = 0; row < jobs.rowCount(); ++row) {
                        announce(jobs.text(row, QStringLiteral("ip")),
                                 int(jobs.integer(row, QStringLiteral("ppages"))),
                                 int(jobs.integer(row, QStringLiteral("idComp"))),
                                 int(jobs.integer(row, QStringLiteral("idSessions"))));
                    }
                },
                ZKServerCore::FailureShown::Event);
        },
        [this](const DbError& error) {
            scanPosted_ = false;
            core_.showFailure(error, ZKServerCore::FailureShown::Event);
        });
}

void TPrinterSystem::announce(const QString& source, int pages, int idComp, int idSessions) {
    TComputer* printedFrom = nullptr;
    // Every computer is checked and the last match wins; a job whose idSessions is 0 never
    // matches, since the database found no session for it.
    for (int i = 0; i < club_.computers().count(); ++i) {
        TComputer& c = club_.computers().at(i);
        if (idSessions != 0 && c.id == idComp && c.session && c.session->idSessions == idSessions) {
            printedFrom = &c;
        }
    }
    // The event starts with the server's time, not the desk's clock, followed by " >" and the
    // translated text.
    const QString when = FormatProcDateTime(core_.gateway().ServerNow()) + QStringLiteral(" >");
    const QString pagesText = QStringLiteral(", ") + QString::number(pages) + u' ' +
                              Translate(QStringLiteral("PrintedPages"));
    // A matched job also goes to the club's copy of the session through NotePrinted and is logged
    // at info priority by computer name; an unmatched one is logged at audit priority with the
    // source address from the job.
    if (printedFrom) {
        club_.NotePrinted(*printedFrom, pages);
        core_.console().Add(kIconPrinting, kPriorityInfo,
                            when + Translate(QStringLiteral("PrintingFromComputer")) +
                                ComputerDisplayName(*printedFrom) + pagesText);
    } else {
        core_.console().Add(
            kIconPrinting, kPriorityAudit,
            when + Translate(QStringLiteral("PrintingFromIP")) + source + pagesText);
    }
}

}  // namespace zk

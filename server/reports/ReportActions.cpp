/*
 * Registers the handler of the period report command: when the action is allowed it runs the modal
 * report dialog over the window, and an accepted dialog writes an audit event naming the current
 * user.
 */
#include "reports/ReportActions.h"

#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "reports/frmMainReport.h"

namespace zk {

ReportActions::ReportActions(ZKServerCore& core, QWidget& window, Messenger& messenger)
    : QObject(&window), core_(core), window_(window), messenger_(messenger) {
    core_.actions().setHandler(Action::fnMainReport, [this] {
        // Permission is checked on every call, not once at registration.
        if (!core_.actions().ActionAllowed(Action::fnMainReport)) {
            return;
        }
        TformMainReport report(core_, messenger_, &window_);
        if (report.exec() == QDialog::Accepted) {
            core_.console().Add(kIconAction, kPriorityAudit,
                                Translate("MainReportGenerated") + u' ' + core_.userName());
        }
    });
}

}  // namespace zk

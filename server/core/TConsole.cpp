/*
 * Sends each event to the window through eventAdded, and writes audit and action events to the
 * database log with the server's time.
 */
#include "core/TConsole.h"

#include "gateway/Gateway.h"
#include "options/TOptions.h"

namespace zk {

TConsole::TConsole(Gateway& gateway, const TOptions& options, QObject* parent)
    : QObject(parent), gateway_(gateway), options_(options) {}

void TConsole::Add(int icon, int priority, const QString& text) {
    // The event shows first, so it is still seen if the write afterwards throws.
    Q_EMIT eventAdded(icon, priority, text);
    write(priority, text);
}

void TConsole::AddOnceWritten(int icon, int priority, const QString& text) {
    // Writing first means a throwing write leaves the signal unemitted.
    write(priority, text);
    Q_EMIT eventAdded(icon, priority, text);
}

void TConsole::write(int priority, const QString& text) {
    // Only priorities 0 and 1 reach LogsInsert; the others are shown only.
    if (priority != kPriorityAudit && priority != kPriorityAction) {
        return;
    }
    gateway_.ExecProc(ProcCall(QStringLiteral("LogsInsert"))
                          .integer(QStringLiteral("prioritet"), priority)
                          .text(QStringLiteral("message"), text)
                          .dateTime(QStringLiteral("moment"), gateway_.ServerNow()));
    // Only a logged event can bring the window to the front, and only with bSwitchToZK3Win set.
    if (options_.bSwitchToZK3Win) {
        Q_EMIT attentionRequested();
    }
}

}  // namespace zk

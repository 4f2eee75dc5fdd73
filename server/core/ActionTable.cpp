#include "ActionTable.h"

namespace zk {

ActionTable::ActionTable(QObject* parent)
    : QObject(parent),
      entries_{{
          {"evLogon", true, true, true, {}},
          {"evLogout", false, true, true, {}},
          {"evExit", true, true, true, {}},
          {"evAbout", true, true, true, {}},
          {"evHelp", true, true, true, {}},
          {"evLangRussian", true, true, true, {}},
          {"evLangEnglish", true, true, true, {}},
          {"evRedrawComps", true, true, true, {}},
          {"evLoadSessions", true, true, true, {}},
          {"evPreLogon", true, true, true, {}},
          {"fnPassChange", true, false, false, {}},
          {"fnCompStart", true, false, false, {}},
          {"fnCompStop", true, false, false, {}},
          {"fnCompMove", true, false, false, {}},
          {"fnCompAdd", true, false, false, {}},
          {"fnMainReport", true, false, false, {}},
          {"fnCurrentReport", true, false, false, {}},
          {"fnLastSessions", false, false, false, {}},
          {"fnClearStatistics", true, false, false, {}},
          {"fnRemont1", true, false, false, {}},
          {"fnRemontLong", true, false, false, {}},
          {"fnBossOptions", true, false, false, {}},
          {"fnRemoteControl", true, false, false, {}},
          {"fnSideline", true, false, false, {}},
          {"fnManualPrint", true, false, false, {}},
          {"fnShellMode", true, false, false, {}},
          {"fnSendMessage", true, false, false, {}},
          {"fnRemoteClientsManage", true, false, false, {}},
      }} {}

TUniEvent* ActionTable::find(const QString& name) {
    for (TUniEvent& entry : entries_) {
        if (name == QLatin1String(entry.name)) {
            return &entry;
        }
    }
    return nullptr;
}

const TUniEvent* ActionTable::find(const QString& name) const {
    return const_cast<ActionTable*>(this)->find(name);
}

bool ActionTable::ActionAllowed(const QString& name) const {
    const TUniEvent* entry = find(name);
    return entry && entry->enabled && entry->granted;
}

void ActionTable::SetActionEnabled(const QString& name, bool enabled) {
    // The selection rules run on every reload; only a real change redraws the controls.
    if (TUniEvent* entry = find(name); entry && entry->enabled != enabled) {
        entry->enabled = enabled;
        Q_EMIT actionsChanged();
    }
}

void ActionTable::GrantAction(const QString& name) {
    if (TUniEvent* entry = find(name)) {
        entry->granted = true;
        Q_EMIT actionsChanged();
    }
}

void ActionTable::RevokeAllActions() {
    for (TUniEvent& entry : entries_) {
        if (!entry.needsNoRight) {
            entry.granted = false;
        }
    }
    Q_EMIT actionsChanged();
}

void ActionTable::RunAction(const QString& name) {
    const TUniEvent* entry = find(name);
    if (entry && entry->handler) {
        // The handler may replace handlers or run other actions; call a copy.
        const std::function<void()> handler = entry->handler;
        handler();
    }
}

void ActionTable::setHandler(const QString& name, std::function<void()> handler) {
    if (TUniEvent* entry = find(name)) {
        entry->handler = std::move(handler);
    }
}

}  // namespace zk

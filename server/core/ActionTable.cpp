#include "core/ActionTable.h"

#include <QScopeGuard>

#include <stdexcept>

namespace zk {

ActionTable::ActionTable(QObject* parent) : QObject(parent) {
    for (int i = 0; i < kSize; ++i) {
        // Events are always granted; commands wait for the rights read at logon.
        const bool event = actionName(Action(i))[0] == 'e';
        entries_[size_t(i)] = TUniEvent{true, event, event, {}};
    }
    entry(Action::evLogout).enabled = false;
    entry(Action::fnLastSessions).enabled = false;
}

bool ActionTable::ActionAllowed(Action action) const {
    return entry(action).enabled && entry(action).granted;
}

void ActionTable::SetActionEnabled(Action action, bool enabled) {
    // The selection rules run on every reload; only a real change redraws the controls.
    if (entry(action).enabled != enabled) {
        entry(action).enabled = enabled;
        Q_EMIT actionsChanged();
    }
}

void ActionTable::GrantAction(Action action) {
    entry(action).granted = true;
    Q_EMIT actionsChanged();
}

void ActionTable::GrantRight(const QString& name) {
    if (const std::optional<Action> action = actionNamed(name)) {
        GrantAction(*action);
    }
}

void ActionTable::RevokeAllActions() {
    for (TUniEvent& e : entries_) {
        if (!e.needsNoRight) {
            e.granted = false;
        }
    }
    Q_EMIT actionsChanged();
}

void ActionTable::RunAction(Action action) {
    if (entry(action).handler) {
        // The handler may run other actions; call a copy.
        const std::function<void()> handler = entry(action).handler;
        ++running_;
        const auto done = qScopeGuard([this] { --running_; });
        handler();
    }
}

void ActionTable::setHandler(Action action, std::function<void()> handler) {
    if (entry(action).handler) {
        throw std::logic_error(std::string("a second handler for ") + actionName(action));
    }
    entry(action).handler = std::move(handler);
}

}  // namespace zk

#pragma once

#include "core/Action.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>

namespace zk {

// One command or internal event of the main window.
struct TUniEvent {
    bool enabled;       // the window's own state rules
    bool granted;       // the operator holds the right of that name
    bool needsNoRight;  // revoking leaves it granted
    std::function<void()> handler;
};

// Every command of the server passes through this fixed table: it knows whether the command is
// enabled and granted, and runs its handler.
class ActionTable : public QObject {
    Q_OBJECT
public:
    static constexpr int kSize = kActionCount;

    explicit ActionTable(QObject* parent = nullptr);

    bool ActionAllowed(Action action) const;
    void SetActionEnabled(Action action, bool enabled);
    void GrantAction(Action action);
    // A right as the database names it; rights that no command carries are ignored.
    void GrantRight(const QString& name);
    void RevokeAllActions();
    void RunAction(Action action);
    // A command's handler is running (its dialog may be open).
    bool running() const { return running_ > 0; }

    // Each action has one owner: a second handler for the same action is a wiring mistake and
    // throws std::logic_error.
    void setHandler(Action action, std::function<void()> handler);
    bool hasHandler(Action action) const { return bool(entry(action).handler); }

Q_SIGNALS:
    // Enabled or granted flags changed: the window refreshes its controls.
    void actionsChanged();

private:
    TUniEvent& entry(Action action) { return entries_[size_t(action)]; }
    const TUniEvent& entry(Action action) const { return entries_[size_t(action)]; }

    std::array<TUniEvent, kSize> entries_;
    int running_ = 0;
};

}  // namespace zk

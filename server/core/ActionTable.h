#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>

namespace zk {

// One command or internal event of the main window.
struct TUniEvent {
    const char* name;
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
    static constexpr int kSize = 28;

    explicit ActionTable(QObject* parent = nullptr);

    bool ActionAllowed(const QString& name) const;
    void SetActionEnabled(const QString& name, bool enabled);
    void GrantAction(const QString& name);
    void RevokeAllActions();
    void RunAction(const QString& name);

    void setHandler(const QString& name, std::function<void()> handler);
    const std::array<TUniEvent, kSize>& entries() const { return entries_; }

Q_SIGNALS:
    // Enabled or granted flags changed: the window refreshes its controls.
    void actionsChanged();

private:
    TUniEvent* find(const QString& name);
    const TUniEvent* find(const QString& name) const;

    std::array<TUniEvent, kSize> entries_;
};

}  // namespace zk

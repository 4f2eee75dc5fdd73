#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace zk {

class ActionTable;
class Gateway;
class TConsole;

// The personal settings of the logged-on operator, kept in the store under his login name.
class TOperatorProfile : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool bShowTechCompsInfo = false;

    void LoadProfile(Gateway& gateway, const QString& user);
    void SaveProfile(Gateway& gateway, const QString& user) const;
    void ClearProfile();
    void ApplyProfile() { Q_EMIT profileApplied(); }

    static QString techInfoKey(const QString& user);

Q_SIGNALS:
    // The window shows or hides its side panel and ticks its menu item.
    void profileApplied();
};

// Reads GetLogonInfo: sets the server clock to the database's and returns the manager flag;
// nothing when no row comes back.
std::optional<bool> LoadLogonInfo(Gateway& gateway);
// Withdraws every right, then grants those FunctionsSelect returns; reports the count.
int LoadRights(Gateway& gateway, ActionTable& actions, TConsole& console);

}  // namespace zk

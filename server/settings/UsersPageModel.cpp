/*
 * Mirrors the club's logins and groups, read through Gateway's UsersSelect and GroupsSelect
 * procedures. Each write calls a procedure and passes the row's version as read, so the database
 * can refuse a row that changed since. add and remove reread both lists afterwards; changePassword
 * does not.
 */
#include "settings/UsersPageModel.h"

#include "gateway/Gateway.h"

namespace zk {

void UsersPageModel::reread() {
    // Cleared first, so without a connection both lists stay empty.
    users_.clear();
    groups_.clear();
    if (!gateway_.IsConnected()) {
        return;
    }
    const ResultSet users = gateway_.OpenQuery(ProcCall(QStringLiteral("UsersSelect")));
    for (int r = 0; r < users.rowCount(); ++r) {
        // The id is narrowed to int; the version stays 64-bit.
        users_.append(
            {int(users.integer(r, QStringLiteral("id"))), users.text(r, QStringLiteral("name")),
             users.text(r, QStringLiteral("group")), users.integer(r, QStringLiteral("version"))});
    }
    const ResultSet groups = gateway_.OpenQuery(ProcCall(QStringLiteral("GroupsSelect")));
    for (int r = 0; r < groups.rowCount(); ++r) {
        groups_.append(groups.text(r, QStringLiteral("name")));
    }
}

int UsersPageModel::indexOf(const QString& login) const {
    for (int i = 0; i < users_.size(); ++i) {
        if (users_[i].login == login) {
            return i;
        }
    }
    return -1;
}

UsersPageModel::Offer UsersPageModel::offer(const QString& login, const QString& password,
                                            const QString& repeated) const {
    const bool exists = indexOf(login) >= 0;
    Offer o;
    // Example: "ab" offers nothing to add; a new "abc" offers add and the group choice.
    o.add = login.size() > 2 && !exists;
    o.groups = o.add;
    // The two passwords must match, and two empty ones do.
    o.changePassword = exists && password == repeated;
    // The login in use is never offered for removal.
    o.remove = exists && login != ownLogin_;
    return o;
}

void UsersPageModel::add(const QString& login, const QString& group, const QString& password) {
    gateway_.ExecProc(ProcCall(QStringLiteral("UsersCreate"))
                          .text(QStringLiteral("login_name"), login)
                          .text(QStringLiteral("group_name"), group)
                          .text(QStringLiteral("password"), password));
    reread();
}

void UsersPageModel::remove(int row) {
    // A row out of range is ignored, with no reread.
    if (row < 0 || row >= users_.size()) {
        return;
    }
    gateway_.ExecProc(ProcCall(QStringLiteral("UsersDelete"))
                          .integer(QStringLiteral("idUsers"), users_[row].id)
                          .bigInteger(QStringLiteral("version"), users_[row].version));
    reread();
}

void UsersPageModel::changePassword(const QString& login, const QString& password) {
    // A login the list does not show was never read: the database refuses it either way.
    const int row = indexOf(login);
    gateway_.ExecProc(
        ProcCall(QStringLiteral("UsersChangePass"))
            .text(QStringLiteral("login_name"), login)
            .text(QStringLiteral("pw"), password)
            .bigInteger(QStringLiteral("version"), row < 0 ? 0 : users_[row].version));
}

}  // namespace zk

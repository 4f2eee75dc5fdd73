#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace zk {

class Gateway;

// The club's logins with their groups, as the settings list them. The database makes and
// removes the logins themselves; this only asks it to.
class UsersPageModel {
public:
    struct User {
        int id = 0;
        QString login;
        QString group;
        qint64 version = 0;  // of the row as read
    };
    // Which buttons the page offers for what is typed.
    struct Offer {
        bool add = false;
        bool groups = false;
        bool changePassword = false;
        bool remove = false;
        friend bool operator==(const Offer&, const Offer&) = default;
    };

    UsersPageModel(Gateway& gateway, QString ownLogin)
        : gateway_(gateway), ownLogin_(std::move(ownLogin)) {}

    // Reads the logins and the groups again; both empty without a connection.
    void reread();
    const QVector<User>& users() const { return users_; }
    const QStringList& groups() const { return groups_; }
    int indexOf(const QString& login) const;  // exact; -1 when there is none

    Offer offer(const QString& login, const QString& password, const QString& repeated) const;

    // Each throws DbError when the database refuses (DbError::changedSinceRead when the login
    // changed or went since the list was read); add and remove read the list again.
    void add(const QString& login, const QString& group, const QString& password);
    void remove(int row);
    void changePassword(const QString& login, const QString& password);

private:
    Gateway& gateway_;
    QString ownLogin_;
    QVector<User> users_;
    QStringList groups_;
};

}  // namespace zk

#pragma once

#include "club/TComputer.h"

#include <QString>
#include <QVector>

namespace zk {

class Gateway;

// The club's computers as the settings list them, and the changes made to them. The running
// server's own table is loaded at logon and sees these changes only then.
class ComputersPageModel {
public:
    explicit ComputersPageModel(Gateway& gateway) : gateway_(gateway) {}

    // Reads the list again; empty without a connection.
    void reread();
    const QVector<TComputer>& rows() const { return rows_; }

    // Add is offered once a number is typed and the address is longer than six characters.
    static bool addEnabled(const QString& number, const QString& ip);
    // Each change reads the list again. A number that is no number throws std::invalid_argument
    // with a text for the operator; the database's refusals throw DbError, and
    // DbError::changedSinceRead when the computer in that row changed or went since the list
    // was read.
    // signedLink: the computer runs our club client with the club key.
    void add(const QString& number, const QString& ip, bool vip, bool signedLink);
    void update(int row, const QString& number, const QString& ip, bool vip, bool signedLink);
    void remove(int row);

    // The list's third and fourth columns.
    static QString vipText(bool vip);
    static QString signedLinkText(bool signedLink);

private:
    static int parseNumber(const QString& number);

    Gateway& gateway_;
    QVector<TComputer> rows_;
    QVector<qint64> versions_;  // of each row as read
};

}  // namespace zk

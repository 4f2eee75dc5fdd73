#pragma once

#include <QString>
#include <QVector>

namespace zk {

class Gateway;

// The table of guarded functions and which groups may use them. A change is stored at once and
// reaches an operator at his next logon.
class RightsPageModel {
public:
    struct Right {
        int id = 0;
        QString function;  // fnCompStart ...
        QString displayName;
        QString description;
        bool operators = false;
        bool admins = false;
        bool bosses = false;
        // Only management may ever hold it: the staff and technical flags stay off.
        bool managementOnly = false;
        qint64 version = 0;  // of the row as read
    };

    explicit RightsPageModel(Gateway& gateway) : gateway_(gateway) {}

    // Reads the table again, without the manager's own mark; empty without a connection.
    void reread();
    const QVector<Right>& rights() const { return rights_; }
    // Whether the staff and technical flags of a right may be changed here: the database says
    // which rights management keeps to itself.
    bool changeable(int row) const;
    // Stores the three flags of one right and reads the table again; DbError when refused,
    // DbError::changedSinceRead when the right changed since the table was read.
    void store(int row, bool operators, bool admins, bool bosses);

private:
    Gateway& gateway_;
    QVector<Right> rights_;
};

}  // namespace zk

#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace zk::cl {

// Puts the customer's home back from the template between two customers, as root: no program,
// file, cookie or login of the last customer survives. The customer's processes are killed
// first, his files in the shared temporary folders removed, the template copied into a fresh
// folder beside the home and swapped in, and the old home removed. Symbolic links are copied
// and removed as links, never followed.
class HomeReset {
public:
    struct Customer {
        QString user;
        uid_t uid = 0;
        gid_t gid = 0;
        QString home;
    };

    // `homeTemplate`: the folder the home is made from; `tempRoots`: the shared folders where
    // anyone may leave files (/tmp, /var/tmp, /dev/shm).
    HomeReset(QString homeTemplate, QStringList tempRoots = defaultTempRoots());

    static QStringList defaultTempRoots();

    // Empty when `asked` may have his home reset: it is the customer user of the settings,
    // an ordinary account, his home a folder of his directly under /home and not a link, and
    // the template a folder of root's that nobody else may change. Fills `customer` then.
    QString refusal(const QString& asked, const QString& configuredUser, Customer* customer) const;

    // Does the reset; empty when it worked, else what failed.
    QString run(const Customer& customer) const;

private:
    QString homeTemplate_;
    QStringList tempRoots_;
};

}  // namespace zk::cl

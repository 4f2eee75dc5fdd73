#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace zk::cl::test {

// A user account made for one test with useradd and removed with its home afterwards. Needs
// root. The name carries the test's process id, so that runs side by side never meet.
class ThrowawayUser {
public:
    struct Options {
        bool system = false;  // an account of the system's (useradd -r), below the ordinary ids
        QString home;         // the home's path; by default /home/NAME, made from /etc/skel
        bool makeHome = true;
    };

    ThrowawayUser(const QString& role, const Options& options);
    ~ThrowawayUser();
    ThrowawayUser(const ThrowawayUser&) = delete;
    ThrowawayUser& operator=(const ThrowawayUser&) = delete;

    // Empty when the account exists.
    QString error() const { return error_; }
    QString name() const { return name_; }
    QString home() const { return home_; }
    uid_t uid() const { return uid_; }
    gid_t gid() const { return gid_; }

    // A command line that runs `program` as this user, with his group alone.
    QStringList runAs(const QString& program, const QStringList& arguments = {}) const;

    // Whether the root of the test may make accounts; otherwise why not (and ZK_ALLOW_SKIP=1
    // may let the caller skip).
    static QString cannotMakeAccounts();

private:
    QString name_;
    QString home_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    QString error_;
};

}  // namespace zk::cl::test

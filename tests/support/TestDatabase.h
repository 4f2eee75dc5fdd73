#pragma once

#include "DbConnection.h"

#include <QString>

namespace zk::test {

// A fresh club database for one test, copied from the installed template that the test command
// prepares, and dropped again at the end. Logins t_staff, t_tech and t_boss exist in it, one
// per group.
class TestDatabase {
public:
    static bool available();  // the test command's cluster is there

    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& name() const { return name_; }
    ConnectParams login(const QString& user) const;
    QString server() const;  // 127.0.0.1:port

    // Runs SQL as the superuser in this database; the value of the first cell, if any.
    QString admin(const QString& sql, const QStringList& params = {}) const;

private:
    QString name_;
};

}  // namespace zk::test

// Skips the test when no cluster was started for it (a run outside the test command).
#define ZK_REQUIRE_DATABASE()                                                \
    do {                                                                     \
        if (!zk::test::TestDatabase::available())                            \
            QSKIP("no test cluster: run the tests through scripts/test.sh"); \
    } while (false)

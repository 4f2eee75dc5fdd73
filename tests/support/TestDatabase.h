#pragma once

#include "gateway/Gateway.h"

#include <QString>

namespace zk {
class DbConnection;
}

namespace zk::test {

// Opens the connection as the superuser over the test cluster's socket, where it needs no
// password. Throws std::runtime_error when it does not open.
void openAsSuperuser(DbConnection& connection, const QString& database);

// A fresh database for one test, dropped again at the end: by default a club database copied
// from the installed template that the test command prepares, in which the logins t_staff,
// t_tech and t_boss exist, one per group.
class TestDatabase {
public:
    enum class Content { Club, Nothing };

    static bool available();  // the test command's cluster is there

    explicit TestDatabase(Content content = Content::Club);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& name() const { return name_; }
    ConnectParams login(const QString& user) const;
    QString server() const;  // 127.0.0.1:port

    // Runs SQL as the superuser in this database; the value of the first cell, if any. Throws
    // DbError.
    QString admin(const QString& sql, const QStringList& params = {}) const;
    // Runs a text of several statements, without values, as the superuser in this database.
    void adminScript(const QByteArray& sql) const;
    // Sets a key of the club's store, as a manager would in the settings.
    void store(const QString& key, const QString& value) const;
    // Lets staff book money and sessions at any moment, for fixtures that run at a fixed time or
    // start sessions in the past; the database otherwise holds them to its own clock.
    void allowAnyMoment() const;

private:
    QString name_;
};

}  // namespace zk::test

// Fails the test when no cluster was started for it (a run outside the test command): a test that
// cannot reach its database must never count as passed. A local run may ask to skip instead with
// ZK_ALLOW_SKIP=1, which no script sets.
#define ZK_REQUIRE_DATABASE()                                                     \
    do {                                                                          \
        if (!zk::test::TestDatabase::available()) {                               \
            if (qEnvironmentVariable("ZK_ALLOW_SKIP") == QLatin1String("1"))      \
                QSKIP("no test cluster, skipped as ZK_ALLOW_SKIP=1 asks");        \
            QFAIL(                                                                \
                "no test cluster: run the tests through scripts/test.sh, or set " \
                "ZK_ALLOW_SKIP=1 to skip them");                                  \
        }                                                                         \
    } while (false)

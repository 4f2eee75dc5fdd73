#pragma once

#include "db/DbConnection.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace zk::clubday {

// A PostgreSQL cluster of the club day's own, started with the project's cluster script in a
// temporary folder and removed with it; it holds one club database installed by the real
// installer. The superuser reaches it over the folder's socket without a password, the club's
// logins over 127.0.0.1 with theirs.
class ThrowawayCluster {
public:
    ThrowawayCluster(QString repoRoot, QString stageDir);
    ~ThrowawayCluster();
    ThrowawayCluster(const ThrowawayCluster&) = delete;
    ThrowawayCluster& operator=(const ThrowawayCluster&) = delete;

    // Starts the cluster and installs the club database. Throws std::runtime_error.
    void start();
    // Stops the server and starts it again on the same port, as a database host's restart does.
    void restart();

    static QString databaseName() { return QStringLiteral("zk_clubday"); }
    QString server() const;  // 127.0.0.1:port, for the club's logins
    QString folder() const { return dir_.path(); }
    // Creates a login of a club group (Operators, Admins, Bosses) with this password.
    void createLogin(const QString& name, const QString& group, const QString& password);
    void createPrintFeeder(const QString& name, const QString& password);
    // Opens a connection as the superuser to the club database.
    void openAsSuperuser(DbConnection& connection) const;
    // Opens a connection as a club login. Throws DbError.
    void openAs(DbConnection& connection, const QString& login, const QString& password) const;

private:
    void runScript(const QStringList& arguments);
    void install();

    QString root_;
    QString stage_;
    QTemporaryDir dir_;
    QString port_;
    bool started_ = false;
};

}  // namespace zk::clubday

#include "bench/ThrowawayCluster.h"

#include <QProcess>
#include <stdexcept>

namespace zk::clubday {

namespace {

// Runs a program to its end and returns its trimmed standard output. A timeout, crash or nonzero
// exit throws instead, with the command line and its standard error. The environment defaults to
// the caller's own.
QString runOrThrow(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Creating and installing a cluster takes seconds; a minute means it hangs.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        const QString failure = program + u' ' + arguments.join(u' ') +
                                QStringLiteral(" failed: ") +
                                QString::fromLocal8Bit(process.readAllStandardError());
        throw std::runtime_error(failure.toStdString());
    }
    // Trimming drops the trailing newline, so free-port.sh's output can serve as the port
    // directly.
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

}  // namespace

ThrowawayCluster::ThrowawayCluster(QString repoRoot, QString stageDir)
    : root_(std::move(repoRoot)),
      stage_(std::move(stageDir)),
      dir_(QDir::tempPath() + QStringLiteral("/zelkar-clubday.XXXXXX")) {}

ThrowawayCluster::~ThrowawayCluster() {
    // Stops only a cluster that start launched; execute's exit code is ignored, so destruction
    // does not throw.
    if (started_) {
        QProcess::execute(root_ + QStringLiteral("/scripts/pg-cluster.sh"),
                          {QStringLiteral("stop"), dir_.path()});
    }
}

void ThrowawayCluster::runScript(const QStringList& arguments) {
    runOrThrow(root_ + QStringLiteral("/scripts/pg-cluster.sh"), arguments);
}

void ThrowawayCluster::start() {
    // QTemporaryDir can fail to create its folder, and then its path is unusable for the cluster.
    if (!dir_.isValid()) {
        throw std::runtime_error("no temporary folder for the cluster");
    }
    port_ = runOrThrow(root_ + QStringLiteral("/scripts/free-port.sh"), {});
    runScript({QStringLiteral("start"), dir_.path(), port_, QStringLiteral("throwaway")});
    // Set before install, so a failed install still has the server stopped by the destructor.
    started_ = true;
    install();
}

void ThrowawayCluster::restart() {
    runScript({QStringLiteral("restart"), dir_.path(), port_, QStringLiteral("throwaway")});
}

QString ThrowawayCluster::server() const {
    return QStringLiteral("127.0.0.1:") + port_;
}

void ThrowawayCluster::install() {
    {
        DbConnection postgres;
        ConnectionSettings settings;
        settings.server = {dir_.path() + QStringLiteral("/socket"), port_};
        settings.database = QStringLiteral("postgres");
        settings.user = QStringLiteral("postgres");
        if (const auto failure = postgres.open(settings)) {
            throw std::runtime_error(failure->description.toStdString());
        }
        postgres.execute("CREATE DATABASE " + databaseName().toUtf8());
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // ZK_DATABASE carries the database name to the installer, next to the socket-folder:port
    // address argument.
    environment.insert(QStringLiteral("ZK_DATABASE"), databaseName());
    runOrThrow(stage_ + QStringLiteral("/zkinstall"),
               {QStringLiteral("postgres"), QStringLiteral("null"),
                stage_ + QStringLiteral("/zelkar-install.zks"),
                dir_.path() + QStringLiteral("/socket:") + port_},
               environment);
}

void ThrowawayCluster::openAsSuperuser(DbConnection& connection) const {
    ConnectionSettings settings;
    settings.server = {dir_.path() + QStringLiteral("/socket"), port_};
    settings.database = databaseName();
    settings.user = QStringLiteral("postgres");
    settings.applicationName = QStringLiteral("zkclubday");
    if (const auto failure = connection.open(settings)) {
        throw DbError(failure->kind, failure->sqlState, failure->description);
    }
}

void ThrowawayCluster::openAs(DbConnection& connection, const QString& login,
                              const QString& password) const {
    ConnectionSettings settings;
    // TCP rather than the socket, so club logins authenticate with their passwords.
    settings.server = {QStringLiteral("127.0.0.1"), port_};
    settings.database = databaseName();
    settings.user = login;
    settings.password = password;
    settings.applicationName = QStringLiteral("zkclubday");
    if (const auto failure = connection.open(settings)) {
        throw DbError(failure->kind, failure->sqlState, failure->description);
    }
}

void ThrowawayCluster::createLogin(const QString& name, const QString& group,
                                   const QString& password) {
    DbConnection connection;
    openAsSuperuser(connection);
    // Values are bound as UTF-8 parameters, not spliced into the SQL text.
    connection.query(QStringLiteral("SELECT zk_bootstrap_login($1, $2, $3)"),
                     {name.toUtf8(), group.toUtf8(), password.toUtf8()});
}

void ThrowawayCluster::createPrintFeeder(const QString& name, const QString& password) {
    DbConnection connection;
    openAsSuperuser(connection);
    connection.query(QStringLiteral("SELECT zk_bootstrap_printfeed($1, $2)"),
                     {name.toUtf8(), password.toUtf8()});
}

}  // namespace zk::clubday

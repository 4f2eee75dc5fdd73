#pragma once

#include <QMap>
#include <QObject>
#include <QProcess>

namespace zk::clubday {

// The headless desk as a child process: started with the password on its standard input, its
// output read line by line and counted (what the scripted operator did by kind, what the
// database refused by SQLSTATE), killed hard or stopped with SIGTERM. Counts add up over every
// life of the desk.
class DeskProcess : public QObject {
    Q_OBJECT
public:
    struct Launch {
        QString program;
        QString workingDir;
        QString login;
        QString password;
        QString server;
        QString database;
        QString settingsFile;
        quint32 seed = 1;
        bool play = true;
        int shiftCloseSeconds = 0;
    };

    explicit DeskProcess(Launch launch, QObject* parent = nullptr);
    ~DeskProcess() override;

    void start(bool play);
    bool running() const { return process_.state() != QProcess::NotRunning; }
    bool ready() const { return ready_; }
    void kill();
    // SIGTERM, then waits for the end; false when it did not end in time.
    bool terminate(int waitMs);

    const QMap<QString, int>& done() const { return done_; }
    const QMap<QString, int>& refused() const { return refused_; }
    int starts() const { return starts_; }
    int logonFailures() const { return logonFailures_; }
    int endedByServer() const { return endedByServer_; }
    const QStringList& summaries() const { return summaries_; }
    const QStringList& errors() const { return errors_; }

private:
    void readLines();
    void readErrors();
    void take(const QString& line);
    void finished(int exitCode, QProcess::ExitStatus status);

    Launch launch_;
    QProcess process_;
    QByteArray pending_;
    QByteArray pendingErrors_;
    bool ready_ = false;
    bool killed_ = false;
    int starts_ = 0;
    int logonFailures_ = 0;
    int endedByServer_ = 0;
    QMap<QString, int> done_;
    QMap<QString, int> refused_;
    QStringList summaries_;
    QStringList errors_;
};

}  // namespace zk::clubday

#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

namespace zk::cl::test {

// One real club client, started from the stage folder on a display of the test's, with a
// settings file, a state folder and a log of its own. Its log lines are gathered as they come.
class ZkclProcess {
public:
    struct Setup {
        QString display;
        QString address;  // the club computer's address, 127.0.0.2 and up
        quint16 port = 0;
        quint16 serverPort = 0;
        QString serverAddress = QStringLiteral("127.0.0.1");
        QString language = QStringLiteral("en");
        // No system bus by default: restarting and the clock must fail with a log line, not act.
        QString systemBus = QStringLiteral("unix:path=/nonexistent");
        // The customer user; empty for the test's own, whose desktop is not cleared.
        QString customerUser;
        bool cleanDesktop = false;
        QString homeTemplate;  // empty: the settings' default
        // The club key in base64; empty for an unsigned link.
        QString clubKey;
        // For a client started as a club computer starts it: the command that starts it (the
        // client's own command line follows), the settings file the test wrote from
        // settingsText() and the state folder it made. Empty: the test's own user, with a
        // settings file and a state folder of the client's own.
        QStringList launcher;
        QString settingsFile;
        QString stateDirectory;
    };

    explicit ZkclProcess(Setup setup);
    ~ZkclProcess();

    // The settings file for `setup`.
    static QByteArray settingsText(const Setup& setup);

    bool start();
    // Ends the client as a crash would, so nothing of it gets to tidy up.
    void crash();
    bool running() const { return process_.state() != QProcess::NotRunning; }
    qint64 pid() const { return process_.processId(); }
    int waitForExit(int timeoutMs);

    // Waits, running the caller's event loop, for a log line after the mark that matches.
    bool waitForLine(const QString& pattern, int timeoutMs = 10000);
    // Lines before this call no longer count for waitForLine.
    void mark() { from_ = lines_.size(); }
    const QStringList& lines() const { return lines_; }
    // Every line so far, for a failed check's message.
    QString log() const { return lines_.join(u'\n'); }
    QString configHome() const { return dir_.filePath(QStringLiteral("config")); }
    QString settingsFile() const;

private:
    void read();

    Setup setup_;
    QTemporaryDir dir_;
    QProcess process_;
    QByteArray partial_;
    QStringList lines_;
    qsizetype from_ = 0;
};

}  // namespace zk::cl::test

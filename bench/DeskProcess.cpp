/*
 * Runs the desk server as a headless child process and follows the lines it prints. start()
 * launches it with the login, server and settings, and writes the password on its stdin. Each
 * stdout line is sorted by its first word into counters, the ready flag or summaries, and stderr
 * lines are kept and echoed. finished() counts self-ended runs by exit code, except after kill().
 */
#include "bench/DeskProcess.h"

#include <QTextStream>
#include <csignal>

namespace zk::clubday {

namespace {

// What the desk prints for each line of its own ("did ...", "refused ...", ...).
QString firstWord(const QString& text) {
    return text.section(u' ', 0, 0);
}

// Lines worth showing as they come: refusals and failures, not the event list.
bool worthEchoing(const QString& line) {
    return line.startsWith(QLatin1String("refused ")) ||
           line.startsWith(QLatin1String("summary ")) || line.startsWith(QLatin1String("ready "));
}

}  // namespace

DeskProcess::DeskProcess(Launch launch, QObject* parent)
    : QObject(parent), launch_(std::move(launch)) {
    process_.setProgram(launch_.program);
    process_.setWorkingDirectory(launch_.workingDir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child's environment is the system's own, plus the database name and a UTF-8 locale.
    environment.insert(QStringLiteral("ZK_DATABASE"), launch_.database);
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    process_.setProcessEnvironment(environment);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &DeskProcess::readLines);
    connect(&process_, &QProcess::readyReadStandardError, this, &DeskProcess::readErrors);
    connect(&process_, &QProcess::finished, this, &DeskProcess::finished);
}

// Kills a desk still running so it does not outlive the benchmark.
DeskProcess::~DeskProcess() {
    if (running()) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void DeskProcess::start(bool play) {
    QStringList arguments{QStringLiteral("--headless"),
                          QStringLiteral("--login"),
                          launch_.login,
                          QStringLiteral("--server"),
                          launch_.server,
                          QStringLiteral("--settings"),
                          launch_.settingsFile};
    if (play) {
        // Every life plays differently, yet the whole day follows from the one seed.
        arguments << QStringLiteral("--play") << QString::number(launch_.seed + quint32(starts_))
                  << QStringLiteral("--shift-close-seconds")
                  << QString::number(launch_.shiftCloseSeconds);
    }
    // Both flags are reset per start, so a new life begins not ready and not killed.
    ready_ = false;
    killed_ = false;
    ++starts_;
    process_.setArguments(arguments);
    process_.start();
    process_.waitForStarted(10000);
    // Exactly one line goes to stdin; closing the channel gives the child end of input after the
    // password.
    process_.write(launch_.password.toUtf8() + '\n');
    process_.closeWriteChannel();
}

void DeskProcess::kill() {
    if (running()) {
        // Set before the kill, so finished() leaves this exit out of the counts.
        killed_ = true;
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool DeskProcess::terminate(int waitMs) {
    if (!running()) {
        return true;
    }
    ::kill(pid_t(process_.processId()), SIGTERM);
    const bool ended = process_.waitForFinished(waitMs);
    readLines();
    return ended;
}

void DeskProcess::readLines() {
    // A partial line stays in pending_ until its newline arrives, e.g. the chunks "did se" and
    // "ll\n" give one line "did sell".
    pending_ += process_.readAllStandardOutput();
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        take(QString::fromUtf8(pending_.left(end)));
        pending_.remove(0, end + 1);
    }
}

void DeskProcess::readErrors() {
    pendingErrors_ += process_.readAllStandardError();
    qsizetype end;
    while ((end = pendingErrors_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(pendingErrors_.left(end));
        pendingErrors_.remove(0, end + 1);
        errors_ << line;
        QTextStream(stdout) << "desk! " << line << Qt::endl;
    }
}

void DeskProcess::take(const QString& line) {
    const QString tag = firstWord(line);
    // Everything after the first space; the counters are keyed by its first word, so "did order 3"
    // adds one to done_["order"].
    const QString rest = line.section(u' ', 1);
    if (tag == QLatin1String("did")) {
        ++done_[firstWord(rest)];
    } else if (tag == QLatin1String("refused")) {
        ++refused_[firstWord(rest)];
    } else if (tag == QLatin1String("ready")) {
        ready_ = true;
    } else if (tag == QLatin1String("summary")) {
        summaries_ << rest;
    }
    if (worthEchoing(line)) {
        QTextStream(stdout) << "desk: " << line << Qt::endl;
    }
}

void DeskProcess::finished(int exitCode, QProcess::ExitStatus status) {
    // Output still buffered is read first, so lines printed just before the exit are counted.
    readLines();
    ready_ = false;
    // Kills and crashes are not counted; of normal exits, only codes 2 and 3 are counted.
    if (killed_ || status != QProcess::NormalExit) {
        return;
    }
    if (exitCode == 2) {
        ++logonFailures_;
    } else if (exitCode == 3) {
        ++endedByServer_;
    }
}

}  // namespace zk::clubday

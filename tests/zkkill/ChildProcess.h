#pragma once

#include <sys/types.h>

#include <QString>
#include <QStringList>

namespace zk::test {

// A program started for a test, which the test reaps itself so that it can tell how the program
// ended. A child still running at the end of the test is killed.
class ChildProcess {
public:
    struct Options {
        bool ignoreTerm = false;  // starts with SIGTERM ignored
        bool asNobody = false;    // runs as the unprivileged user "nobody"
    };

    ChildProcess(const QString& program, const QStringList& arguments, Options options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    // True until the program has ended; an ended one is left unreaped.
    bool running() const;
    // Waits until the program has ended without reaping it, so it stays a zombie.
    void waitUntilEnded() const;
    // Waits for the end and reaps the program: the signal that ended it, or 0 for an exit.
    int endingSignal();

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

}  // namespace zk::test

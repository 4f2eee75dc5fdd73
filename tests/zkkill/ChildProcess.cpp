#include "zkkill/ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>

namespace zk::test {
namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments, Options options) {
    // Everything the child needs is prepared here: after fork it may only make plain system calls.
    const QByteArray path = program.toLocal8Bit();
    std::vector<QByteArray> words{path};
    for (const QString& argument : arguments) {
        words.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    // The pipe closes by itself when the program starts; before that the child is still a copy of
    // the test and would not yet carry the program's name.
    int started[2];
    if (pipe2(started, O_CLOEXEC) != 0) {
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        if (options.ignoreTerm) {
            signal(SIGTERM, SIG_IGN);
        }
        if (!options.asNobody ||
            (setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0)) {
            execv(path.constData(), argv.data());
        }
        const int error = errno;
        if (write(started[1], &error, sizeof error) != sizeof error) {
            _exit(126);
        }
        _exit(127);
    }
    close(started[1]);
    int error = 0;
    ssize_t got = 0;
    do {
        got = read(started[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(started[0]);
    if (pid_ > 0 && got != 0) {
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

ChildProcess::~ChildProcess() {
    if (started() && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool ChildProcess::running() const {
    siginfo_t info{};
    waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    return info.si_pid == 0;
}

void ChildProcess::waitUntilEnded() const {
    siginfo_t info{};
    waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
}

int ChildProcess::endingSignal() {
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace zk::test

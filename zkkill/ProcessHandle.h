#pragma once

#include <sys/types.h>

namespace zk {

// A handle on one process (a pidfd). Unlike a bare process id it can never come to mean another
// process that was later given the same id: signals sent through it reach the process it was
// opened on or nobody.
class ProcessHandle {
public:
    // Sets errno and leaves the handle invalid when the process cannot be opened.
    explicit ProcessHandle(pid_t pid);
    ~ProcessHandle();
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    bool valid() const { return fd_ >= 0; }
    pid_t pid() const { return pid_; }
    // Readable once the process has ended.
    int fd() const { return fd_; }
    // 0 when sent, otherwise the errno value (ESRCH: the process has ended).
    int signal(int number) const;

private:
    pid_t pid_;
    int fd_;
};

}  // namespace zk

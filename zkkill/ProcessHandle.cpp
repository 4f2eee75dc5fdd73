#include "zkkill/ProcessHandle.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <utility>

namespace zk {

// Straight system calls: the C library's wrappers are declared without C linkage in some
// versions of its header.
ProcessHandle::ProcessHandle(pid_t pid)
    : pid_(pid), fd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}

ProcessHandle::~ProcessHandle() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : pid_(other.pid_), fd_(std::exchange(other.fd_, -1)) {}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
    std::swap(pid_, other.pid_);
    std::swap(fd_, other.fd_);
    return *this;
}

int ProcessHandle::signal(int number) const {
    return syscall(SYS_pidfd_send_signal, fd_, number, nullptr, 0) == 0 ? 0 : errno;
}

}  // namespace zk

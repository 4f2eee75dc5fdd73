#pragma once

#include "zkkill/ProcessHandle.h"

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace zk {

// Ends every running club client process (see isClubClientName) except the calling one: first
// asks each to stop (SIGTERM), then, after the grace, kills those still running (SIGKILL).
// A process that ends by itself meanwhile is simply gone, never a failure.
class ClubClientTerminator {
public:
    struct Failure {
        pid_t pid;
        std::string name;
        std::string reason;
    };

    explicit ClubClientTerminator(std::chrono::milliseconds grace);

    // True when no club client process is left. Throws std::system_error when the processes
    // cannot be listed.
    bool run();
    // The processes the last run could not end, each with the reason.
    const std::vector<Failure>& failures() const { return failures_; }

private:
    struct Target {
        ProcessHandle handle;
        std::string name;
    };

    std::vector<Target> findTargets();
    // Sends the signal to every target; those that cannot be reached leave the list.
    void signalAll(std::vector<Target>& targets, int number);
    // Returns once every target has ended or the time is up; the ended ones leave the list.
    static void waitForEnd(std::vector<Target>& targets, std::chrono::milliseconds limit);
    void fail(pid_t pid, const std::string& name, const std::string& reason);

    std::chrono::milliseconds grace_;
    std::vector<Failure> failures_;
};

}  // namespace zk

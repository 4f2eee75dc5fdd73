#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace zk {

// What /proc tells about one process.
struct ProcessEntry {
    pid_t pid = 0;
    // The kernel's command name: the executable's or script's file name, at most 15 bytes.
    std::string commandName;
    // The file name of the executable; empty when /proc does not show it (another user's
    // process seen without privileges, a process that has already ended).
    std::string executableName;

    // The executable's name where known, else the command name.
    const std::string& name() const;
};

// Every process now running. Processes that end while the list is read are left out.
// Throws std::system_error when /proc cannot be read.
std::vector<ProcessEntry> listProcesses();

// The process with that id, if it is still there.
std::optional<ProcessEntry> readProcess(pid_t pid);

}  // namespace zk

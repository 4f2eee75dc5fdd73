/*
 * Reads processes from Linux /proc: each numerically named folder is one process, and its comm
 * file and exe link give its names.
 */
#include "zkkill/ProcessList.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace zk {
namespace {

namespace fs = std::filesystem;

// Only whole positive decimal names are process ids, so "self", "12ab" and "0" are skipped.
std::optional<pid_t> processId(const std::string& entryName) {
    pid_t pid = 0;
    const char* end = entryName.data() + entryName.size();
    const auto [stop, error] = std::from_chars(entryName.data(), end, pid);
    if (error != std::errc() || stop != end || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

}  // namespace

const std::string& ProcessEntry::name() const {
    return executableName.empty() ? commandName : executableName;
}

std::optional<ProcessEntry> readProcess(pid_t pid) {
    const fs::path folder = fs::path("/proc") / std::to_string(pid);
    ProcessEntry entry;
    entry.pid = pid;
    std::ifstream comm(folder / "comm");
    // A comm file that cannot be read means the process has gone, so it is left out.
    if (!std::getline(comm, entry.commandName)) {
        return std::nullopt;
    }
    // A link that cannot be read gives an empty path, whose filename is an empty executableName.
    std::error_code ignored;
    const fs::path executable = fs::read_symlink(folder / "exe", ignored);
    entry.executableName = executable.filename().string();
    return entry;
}

std::vector<ProcessEntry> listProcesses() {
    std::vector<ProcessEntry> processes;
    // Without an error_code argument, failing to open /proc throws
    // std::filesystem::filesystem_error, which derives from std::system_error.
    for (const fs::directory_entry& item : fs::directory_iterator("/proc")) {
        const std::optional<pid_t> pid = processId(item.path().filename().string());
        if (!pid) {
            continue;
        }
        if (std::optional<ProcessEntry> entry = readProcess(*pid)) {
            processes.push_back(std::move(*entry));
        }
    }
    return processes;
}

}  // namespace zk

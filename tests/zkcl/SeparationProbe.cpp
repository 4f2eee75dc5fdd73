// zkcl_separation_probe: tries, as whoever runs it, what a customer could try against the club
// client, and prints for each try the try and "ok" or the name of the error that stopped it:
//   signal PID NUMBER   sends the signal
//   read PATH           opens the file for reading and reads it
//   write PATH          opens the file for writing, changing nothing
//   replace PATH        puts a file of its own in the file's place, as an editor saving would
//   remove PATH         removes the file
//   list FOLDER         reads the folder's names
//   create FOLDER       makes a file of its own in the folder
// Plain C++: the probe must not need what the client's own user may have set up.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// 0 when the try worked, else the error that stopped it.
int attempt(const std::string& verb, const std::string& target, const char* number) {
    if (verb == "signal") {
        return ::kill(pid_t(std::atol(target.c_str())), std::atoi(number)) == 0 ? 0 : errno;
    }
    if (verb == "read") {
        const int fd = ::open(target.c_str(), O_RDONLY);
        if (fd < 0) {
            return errno;
        }
        char buffer[64];
        const int error = ::read(fd, buffer, sizeof buffer) < 0 ? errno : 0;
        ::close(fd);
        return error;
    }
    if (verb == "write") {
        const int fd = ::open(target.c_str(), O_WRONLY | O_APPEND);
        if (fd < 0) {
            return errno;
        }
        ::close(fd);
        return 0;
    }
    if (verb == "replace") {
        const std::string mine = folderOf(target) + "/.zkt-probe-" + std::to_string(::getpid());
        const int fd = ::open(mine.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            return errno;
        }
        ::close(fd);
        if (::rename(mine.c_str(), target.c_str()) != 0) {
            const int error = errno;
            ::unlink(mine.c_str());
            return error;
        }
        return 0;
    }
    if (verb == "remove") {
        return ::unlink(target.c_str()) == 0 ? 0 : errno;
    }
    if (verb == "list") {
        DIR* folder = ::opendir(target.c_str());
        if (folder == nullptr) {
            return errno;
        }
        errno = 0;
        while (::readdir(folder) != nullptr) {
        }
        const int error = errno;
        ::closedir(folder);
        return error;
    }
    if (verb == "create") {
        const std::string mine = target + "/.zkt-probe-" + std::to_string(::getpid());
        const int fd = ::open(mine.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            return errno;
        }
        ::close(fd);
        return 0;
    }
    return EINVAL;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc;) {
        const std::string verb = argv[i];
        const std::string target = argv[i + 1];
        const char* number = verb == "signal" && i + 2 < argc ? argv[i + 2] : "0";
        const int error = attempt(verb, target, number);
        std::printf("%s %s%s%s: %s\n", verb.c_str(), target.c_str(), verb == "signal" ? " " : "",
                    verb == "signal" ? number : "", error == 0 ? "ok" : strerrorname_np(error));
        i += verb == "signal" ? 3 : 2;
    }
    return 0;
}

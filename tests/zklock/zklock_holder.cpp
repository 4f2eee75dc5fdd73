// Takes both locks and keeps them until it is killed, so a test can end the holding process.
//   zklock_holder [fork]
// With "fork" it first makes a child that asks about the locks and exits normally, as programs
// the club client starts may do, before it says "locked".
#include "zklock/zklock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool childLeavesTheLocksAlone() {
    const pid_t child = fork();
    if (child == 0) {
        // A normal exit runs the library's clean-up in the child too.
        std::exit(IsLockKeyboard() || IsLockMouse() ? 1 : 0);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!LockKeyboard(nullptr) || !LockMouse(nullptr)) {
        std::fputs("zklock_holder: the locks were refused\n", stderr);
        return 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "fork") == 0 && !childLeavesTheLocksAlone()) {
        std::fputs("zklock_holder: the forked child saw the locks as its own\n", stderr);
        return 1;
    }
    std::puts("locked");
    std::fflush(stdout);
    for (;;) {
        pause();
    }
}

// Takes both locks and keeps them until it is killed, so a test can end the holding process.
#include "zklock.h"

#include <unistd.h>

#include <cstdio>

int main() {
    if (!LockKeyboard(nullptr) || !LockMouse(nullptr)) {
        std::fputs("zklock_holder: the locks were refused\n", stderr);
        return 1;
    }
    std::puts("locked");
    std::fflush(stdout);
    for (;;) {
        pause();
    }
}

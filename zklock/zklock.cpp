#include "zklock/zklock.h"

#include "zklock/InputGrab.h"

namespace {

zk::InputGrab& processGrab() {
    static zk::InputGrab grab;
    return grab;
}

// Nothing may unwind into a caller that may be written in C.
template <class Call>
bool answer(Call call) noexcept {
    try {
        return call();
    } catch (...) {
        return false;
    }
}

}  // namespace

// The module argument served hook-based locking, whose hook procedure had to live in a library;
// an X grab belongs to the connection and needs no module.
bool LockKeyboard(void*) {
    return answer([] { return processGrab().lock(zk::Device::Keyboard); });
}

bool UnlockKeyboard(void) {
    return answer([] {
        processGrab().unlock(zk::Device::Keyboard);
        return true;
    });
}

bool LockMouse(void*) {
    return answer([] { return processGrab().lock(zk::Device::Pointer); });
}

bool UnlockMouse(void) {
    return answer([] {
        processGrab().unlock(zk::Device::Pointer);
        return true;
    });
}

bool IsLockKeyboard(void) {
    return answer([] { return processGrab().isLocked(zk::Device::Keyboard); });
}

bool IsLockMouse(void) {
    return answer([] { return processGrab().isLocked(zk::Device::Pointer); });
}

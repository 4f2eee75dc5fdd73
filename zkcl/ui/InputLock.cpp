/*
 * Drives the lock library's keyboard and mouse locks as the view asks. apply() is meant to be
 * called again and again: per device it releases, keeps a lock held, or tries again to take it,
 * logging a failed take once until it succeeds or is released. The destructor releases both.
 */
#include "ui/InputLock.h"

#include "zklock/zklock.h"

#include <QLoggingCategory>

namespace zk::cl {
namespace {

Q_LOGGING_CATEGORY(lcLock, "zkcl.lock")

}  // namespace

InputLock::~InputLock() {
    // Released on destruction, so the devices are not left held once this object is gone.
    UnlockKeyboard();
    UnlockMouse();
}

namespace {

struct Device {
    const char* name;
    bool (*lock)(void*);
    bool (*unlock)();
    bool (*isLocked)();
};

constexpr Device kKeyboard{"keyboard", LockKeyboard, UnlockKeyboard, IsLockKeyboard};
constexpr Device kMouse{"mouse", LockMouse, UnlockMouse, IsLockMouse};

// `reported` says the failure was logged, once per failure streak, so a retry every second
// does not flood the log.
void hold(const Device& device, bool wanted, bool& reported) {
    if (!wanted) {
        device.unlock();
        reported = false;
        return;
    }
    if (device.isLocked()) {
        return;
    }
    const bool taken = device.lock(nullptr);
    if (!taken && !reported) {
        qCWarning(lcLock) << "the" << device.name << "cannot be locked now; trying again";
    }
    // A success clears the flag, so the next failure is logged again.
    reported = !taken;
}

}  // namespace

void InputLock::apply(bool keyboard, bool mouse) {
    hold(kKeyboard, keyboard, reportedKeyboard_);
    hold(kMouse, mouse, reportedMouse_);
}

bool InputLock::keyboardLocked() const {
    return IsLockKeyboard();
}

bool InputLock::mouseLocked() const {
    return IsLockMouse();
}

}  // namespace zk::cl

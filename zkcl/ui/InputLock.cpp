#include "InputLock.h"

#include "zklock.h"

#include <QLoggingCategory>

namespace zk::cl {
namespace {

Q_LOGGING_CATEGORY(lcLock, "zkcl.lock")

}  // namespace

InputLock::~InputLock() {
    UnlockKeyboard();
    UnlockMouse();
}

void InputLock::apply(bool keyboard, bool mouse) {
    if (keyboard && !IsLockKeyboard()) {
        const bool taken = LockKeyboard(nullptr);
        // Said once per failure streak, so a retry every second does not flood the log.
        if (!taken && !reportedKeyboard_) {
            qCWarning(lcLock) << "the keyboard cannot be locked now; trying again";
        }
        reportedKeyboard_ = !taken;
    } else if (!keyboard) {
        UnlockKeyboard();
        reportedKeyboard_ = false;
    }
    if (mouse && !IsLockMouse()) {
        const bool taken = LockMouse(nullptr);
        if (!taken && !reportedMouse_) {
            qCWarning(lcLock) << "the mouse cannot be locked now; trying again";
        }
        reportedMouse_ = !taken;
    } else if (!mouse) {
        UnlockMouse();
        reportedMouse_ = false;
    }
}

bool InputLock::keyboardLocked() const {
    return IsLockKeyboard();
}

bool InputLock::mouseLocked() const {
    return IsLockMouse();
}

}  // namespace zk::cl

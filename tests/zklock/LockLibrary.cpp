/*
 * Loads the lock library with dlopen and looks up its six functions by name. Every failure is
 * appended to error_ instead of stopping at the first one. The destructor and unload close the
 * handle, and unload sets module_ to null, so a second call does nothing.
 */
#include "zklock/LockLibrary.h"

#include <dlfcn.h>

namespace zk::test {

LockLibrary::LockLibrary() {
    module_ = dlopen(ZKLOCK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) {
        error_ = QString::fromLocal8Bit(dlerror());
        return;
    }
    lockKeyboard_ = resolve<Lock>("LockKeyboard");
    unlockKeyboard_ = resolve<Query>("UnlockKeyboard");
    lockMouse_ = resolve<Lock>("LockMouse");
    unlockMouse_ = resolve<Query>("UnlockMouse");
    isLockKeyboard_ = resolve<Query>("IsLockKeyboard");
    isLockMouse_ = resolve<Query>("IsLockMouse");
}

LockLibrary::~LockLibrary() {
    unload();
}

void LockLibrary::unload() {
    if (module_ != nullptr) {
        dlclose(module_);
        module_ = nullptr;
    }
}

template <class Function>
Function LockLibrary::resolve(const char* name) {
    void* symbol = dlsym(module_, name);
    if (symbol == nullptr) {
        error_ += QLatin1String(" missing export ") + QLatin1String(name);
    }
    return reinterpret_cast<Function>(symbol);
}

}  // namespace zk::test

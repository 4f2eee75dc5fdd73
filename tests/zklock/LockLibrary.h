#pragma once

#include <QString>

namespace zk::test {

// The lock library loaded at run time, as the club client loads it, so a test can unload it.
class LockLibrary {
public:
    LockLibrary();
    ~LockLibrary();
    LockLibrary(const LockLibrary&) = delete;
    LockLibrary& operator=(const LockLibrary&) = delete;

    // Empty when the library and its six functions were found.
    QString error() const { return error_; }
    void unload();

    bool lockKeyboard() const { return lockKeyboard_(module_); }
    bool unlockKeyboard() const { return unlockKeyboard_(); }
    bool lockMouse() const { return lockMouse_(module_); }
    bool unlockMouse() const { return unlockMouse_(); }
    bool isLockKeyboard() const { return isLockKeyboard_(); }
    bool isLockMouse() const { return isLockMouse_(); }

private:
    using Lock = bool (*)(void*);
    using Query = bool (*)();
    template <class Function>
    Function resolve(const char* name);

    void* module_ = nullptr;
    QString error_;
    Lock lockKeyboard_ = nullptr;
    Query unlockKeyboard_ = nullptr;
    Lock lockMouse_ = nullptr;
    Query unlockMouse_ = nullptr;
    Query isLockKeyboard_ = nullptr;
    Query isLockMouse_ = nullptr;
};

}  // namespace zk::test

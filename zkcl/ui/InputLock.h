#pragma once

namespace zk::cl {

// Keeps the keyboard and the mouse locked through the lock library as the view asks. A lock the
// library could not take (another program holding the device) is tried again at the next call.
class InputLock {
public:
    ~InputLock();
    void apply(bool keyboard, bool mouse);
    bool keyboardLocked() const;
    bool mouseLocked() const;

private:
    bool reportedKeyboard_ = false;
    bool reportedMouse_ = false;
};

}  // namespace zk::cl

#include "zklock/InputGrab.h"

namespace zk {

InputGrab::~InputGrab() {
    const std::lock_guard guard(mutex_);
    forgetLostConnection();
    for (const Device device : {Device::Keyboard, Device::Pointer}) {
        if (held(device)) {
            connection_->ungrab(device);
        }
    }
}

bool InputGrab::lock(Device device) {
    const std::lock_guard guard(mutex_);
    forgetLostConnection();
    if (held(device)) {
        return false;
    }
    if (!connection_) {
        connection_ = GrabConnection::open();
    }
    if (connection_) {
        held(device) = connection_->grab(device);
    }
    const bool locked = held(device);
    closeWhenIdle();
    return locked;
}

void InputGrab::unlock(Device device) {
    const std::lock_guard guard(mutex_);
    forgetLostConnection();
    if (held(device)) {
        connection_->ungrab(device);
        held(device) = false;
        closeWhenIdle();
    }
}

bool InputGrab::isLocked(Device device) {
    const std::lock_guard guard(mutex_);
    forgetLostConnection();
    return held(device);
}

// A connection the X server has closed took its grabs with it. One inherited through fork is
// the parent's: the child holds none of its grabs and must neither speak on it nor wait for the
// parent's thread, so it only lets go of the object.
void InputGrab::forgetLostConnection() {
    if (!connection_) {
        return;
    }
    if (!connection_->ownedByThisProcess()) {
        static_cast<void>(connection_.release());
        held_.fill(false);
    } else if (connection_->broken()) {
        connection_.reset();
        held_.fill(false);
    }
}

void InputGrab::closeWhenIdle() {
    if (!held_[0] && !held_[1]) {
        connection_.reset();
    }
}

}  // namespace zk

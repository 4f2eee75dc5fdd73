#pragma once

#include "zklock/Device.h"
#include "zklock/GrabConnection.h"

#include <array>
#include <memory>
#include <mutex>

namespace zk {

// The locks of one process. A display connection is open only while a lock is on, so a later
// lock finds the display that DISPLAY names then. Destroying it (at unload or the end of the
// process) hands back whatever it holds.
class InputGrab {
public:
    InputGrab() = default;
    ~InputGrab();
    InputGrab(const InputGrab&) = delete;
    InputGrab& operator=(const InputGrab&) = delete;

    // False when the device is locked already or cannot be grabbed.
    bool lock(Device device);
    // The device is unlocked afterwards.
    void unlock(Device device);
    bool isLocked(Device device);

private:
    bool& held(Device device) { return held_[device == Device::Keyboard ? 0 : 1]; }
    void forgetLostConnection();
    void closeWhenIdle();

    std::mutex mutex_;
    std::unique_ptr<GrabConnection> connection_;
    std::array<bool, 2> held_{};
};

}  // namespace zk

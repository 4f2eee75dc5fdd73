#pragma once

#include "options/Store.h"

namespace zk {

class Gateway;

// The hardware page's one switch: whether club computers are asked for their hardware when they
// start. It is stored as soon as it changes, over what the page read; the next start of a
// computer follows it.
class HardwarePageModel {
public:
    explicit HardwarePageModel(Gateway& gateway) : gateway_(gateway) {}

    // Reads the switch as the page shows it.
    bool enabled();
    void setEnabled(bool on);

private:
    Gateway& gateway_;
    ShownTexts shown_;
};

}  // namespace zk

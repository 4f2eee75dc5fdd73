#pragma once

namespace zk {

class Gateway;

// The hardware page's one switch: whether club computers are asked for their hardware when they
// start. It is stored as soon as it changes; the next start of a computer follows it.
class HardwarePageModel {
public:
    explicit HardwarePageModel(Gateway& gateway) : gateway_(gateway) {}

    bool enabled() const;
    void setEnabled(bool on);

private:
    Gateway& gateway_;
};

}  // namespace zk

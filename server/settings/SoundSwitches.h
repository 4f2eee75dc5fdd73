#pragma once

namespace zk {

class Gateway;
struct TOptions;

// The server's three signal switches: each is in force at once and stored under its key.
class SoundSwitches {
public:
    enum Switch { NegativeBalance, LostLink, SwitchToWindow };

    SoundSwitches(Gateway& gateway, TOptions& options) : gateway_(gateway), options_(options) {}

    bool isOn(Switch which) const;
    // Sets and stores a switch; returns the signal to play so the manager hears what he chose
    // (0 when there is none to hear).
    int set(Switch which, bool on);

private:
    Gateway& gateway_;
    TOptions& options_;
};

}  // namespace zk

#pragma once

#include "options/Store.h"

namespace zk {

class Gateway;
struct TOptions;

// The server's three signal switches: each is in force at once and stored under its key, over
// what the page read of it.
class SoundSwitches {
public:
    enum Switch { NegativeBalance, LostLink, SwitchToWindow };

    SoundSwitches(Gateway& gateway, TOptions& options) : gateway_(gateway), options_(options) {}

    // Reads the three switches into the running options.
    void load();
    bool isOn(Switch which) const;
    // Stores and sets a switch; returns the signal to play so the manager hears what he chose
    // (0 when there is none to hear). DbError::changedSinceRead when the switch changed since
    // the page read it: nothing is stored or set.
    int set(Switch which, bool on);

private:
    Gateway& gateway_;
    TOptions& options_;
    ShownTexts shown_;
};

}  // namespace zk

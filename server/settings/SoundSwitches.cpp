/*
 * Maps each switch to a TOptions member, a stored key and a signal through one table, so loading,
 * querying and setting all use the same row.
 */
#include "settings/SoundSwitches.h"

#include "core/Beeper.h"
#include "gateway/Gateway.h"
#include "options/Store.h"
#include "options/TOptions.h"

namespace zk {
namespace {

struct SwitchKey {
    bool TOptions::*option;
    store::Key<bool> key;
    int signal;
};

// Rows follow the Switch enum order, since kSwitches[which] indexes by the enum value.
constexpr SwitchKey kSwitches[] = {
    {&TOptions::bSoundNegativeBalance, store::kSoundNegativeBalance, kSignalNegativeBalance},
    {&TOptions::bSoundLostLink, store::kSoundLostLink, kSignalLostLink},
    {&TOptions::bSwitchToZK3Win, store::kSwitchToZK3Win, 0},
};

}  // namespace

void SoundSwitches::load() {
    shown_.clear();
    Store values(gateway_, &shown_);
    for (const SwitchKey& s : kSwitches) {
        options_.*s.option = values.read(s.key);
    }
}

bool SoundSwitches::isOn(Switch which) const {
    return options_.*kSwitches[which].option;
}

int SoundSwitches::set(Switch which, bool on) {
    const SwitchKey& s = kSwitches[which];
    // Written before the option changes, so a write that throws leaves the running option
    // untouched.
    Store(gateway_, &shown_).write(s.key, on);
    options_.*s.option = on;
    return on ? s.signal : 0;
}

}  // namespace zk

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

constexpr SwitchKey kSwitches[] = {
    {&TOptions::bSoundNegativeBalance, store::kSoundNegativeBalance, kSignalNegativeBalance},
    {&TOptions::bSoundLostLink, store::kSoundLostLink, kSignalLostLink},
    {&TOptions::bSwitchToZK3Win, store::kSwitchToZK3Win, 0},
};

}  // namespace

bool SoundSwitches::isOn(Switch which) const {
    return options_.*kSwitches[which].option;
}

int SoundSwitches::set(Switch which, bool on) {
    const SwitchKey& s = kSwitches[which];
    options_.*s.option = on;
    Store(gateway_).write(s.key, on);
    return on ? s.signal : 0;
}

}  // namespace zk

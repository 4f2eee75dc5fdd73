#include "settings/SoundSwitches.h"

#include "core/Beeper.h"
#include "gateway/Gateway.h"
#include "options/TOptions.h"

namespace zk {
namespace {

struct SwitchKey {
    bool TOptions::*option;
    const char* key;
    int signal;
};

constexpr SwitchKey kSwitches[] = {
    {&TOptions::bSoundNegativeBalance, "bSoundNegativeBalance", kSignalNegativeBalance},
    {&TOptions::bSoundLostLink, "bSoundLostLink", kSignalLostLink},
    {&TOptions::bSwitchToZK3Win, "bSwitchToZK3Win", 0},
};

}  // namespace

bool SoundSwitches::isOn(Switch which) const {
    return options_.*kSwitches[which].option;
}

int SoundSwitches::set(Switch which, bool on) {
    const SwitchKey& s = kSwitches[which];
    options_.*s.option = on;
    gateway_.WriteStoreValue(QLatin1String(s.key), BoolText(on));
    return on ? s.signal : 0;
}

}  // namespace zk

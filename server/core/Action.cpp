/*
 * Maps each Action to its given name through a table indexed by the enum's value, and maps a name
 * back by an exact, linear search of that table.
 */
#include "core/Action.h"

#include <QLatin1StringView>

namespace zk {
namespace {

// Entry i is the name of Action(i), so this list must keep the enum's order.
constexpr std::array<const char*, kActionCount> kNames = {
    "evLogon",
    "evLogout",
    "evExit",
    "evAbout",
    "evHelp",
    "evLangRussian",
    "evLangEnglish",
    "evRedrawComps",
    "evLoadSessions",
    "evPreLogon",
    "fnPassChange",
    "fnCompStart",
    "fnCompStop",
    "fnCompMove",
    "fnCompAdd",
    "fnMainReport",
    "fnCurrentReport",
    "fnLastSessions",
    "fnClearStatistics",
    "fnRemont1",
    "fnRemontLong",
    "fnBossOptions",
    "fnRemoteControl",
    "fnSideline",
    "fnManualPrint",
    "fnShellMode",
    "fnSendMessage",
    "fnRemoteClientsManage",
};

}  // namespace

const char* actionName(Action action) {
    return kNames[size_t(action)];
}

std::optional<Action> actionNamed(QStringView name) {
    for (int i = 0; i < kActionCount; ++i) {
        // The match is exact and case-sensitive; a name that no action carries ends the loop and
        // gives nullopt.
        if (name == QLatin1StringView(kNames[size_t(i)])) {
            return Action(i);
        }
    }
    return std::nullopt;
}

}  // namespace zk

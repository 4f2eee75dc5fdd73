#pragma once

#include <QStringView>
#include <array>
#include <optional>

namespace zk {

// The commands and internal events of the main window. The names are the ones the database's
// rights table and the language file use, so they keep their given spelling; code names an
// action only through this enum, and a misspelt one does not compile.
enum class Action {
    evLogon,
    evLogout,
    evExit,
    evAbout,
    evHelp,
    evLangRussian,
    evLangEnglish,
    evRedrawComps,
    evLoadSessions,
    evPreLogon,
    fnPassChange,
    fnCompStart,
    fnCompStop,
    fnCompMove,
    fnCompAdd,
    fnMainReport,
    fnCurrentReport,
    fnLastSessions,
    fnClearStatistics,
    fnRemont1,
    fnRemontLong,
    fnBossOptions,
    fnRemoteControl,
    fnSideline,
    fnManualPrint,
    fnShellMode,
    fnSendMessage,
    fnRemoteClientsManage,
};

inline constexpr int kActionCount = int(Action::fnRemoteClientsManage) + 1;

// The given name of an action, as the rights table and the menus know it.
const char* actionName(Action action);
// The action a right of the database names, if the program has one of that exact name.
std::optional<Action> actionNamed(QStringView name);

}  // namespace zk

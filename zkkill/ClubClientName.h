#pragma once

#include <string_view>

namespace zk {

// True for a name that contains "zkcl.exe" (the club client) or "zkwatch.exe" (its watchdog)
// anywhere, in any letter case: prefixes, suffixes and paths count.
bool isClubClientName(std::string_view name);

}  // namespace zk

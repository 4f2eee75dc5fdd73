#pragma once

#include "zkresource/ComTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk::com {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex digits.
std::string formatGuid(const GUID& guid);
// Reads the same form; hex digits in either case.
std::optional<GUID> parseGuid(std::string_view text);

}  // namespace zk::com

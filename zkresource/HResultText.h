#pragma once

#include "zkresource/ComTypes.h"

#include <string>

namespace zk::com {

// "0x80020006 (unknown name)": the code in hex and what it means, for messages to people.
std::string describeResult(HRESULT result);

}  // namespace zk::com

#pragma once

namespace zk {

enum class Device { Keyboard, Pointer };

}  // namespace zk

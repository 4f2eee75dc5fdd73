#pragma once

#include <functional>

namespace zk {

class ZKServerCore;

// Runs a change that a window made from what it showed, under the core's error handling, so
// that the operator reads why it was refused. When the database refused it because what the
// window showed changed or went since it was read, `showStored` has the window show what is
// stored now, so that the operator can look and decide again. True when the change went in.
bool writeAsShown(ZKServerCore& core, const std::function<void()>& change,
                  const std::function<void()>& showStored);

}  // namespace zk

/*
 * Runs a window's change under core.guarded. If the DbError says the shown data changed since it
 * was read, it calls showStored after guarded has returned.
 */
#include "core/ShownWrite.h"

#include "core/ZKServerCore.h"
#include "db/DbError.h"

namespace zk {

bool writeAsShown(ZKServerCore& core, const std::function<void()>& change,
                  const std::function<void()>& showStored) {
    bool outdated = false;
    const bool stored = core.guarded([&] {
        try {
            change();
        } catch (const DbError& error) {
            outdated = error.changedSinceRead();
            // Rethrowing lets guarded still handle and report the error; here the flag is only
            // noted.
            throw;
        }
    });
    if (outdated) {
        showStored();
    }
    return stored;
}

}  // namespace zk

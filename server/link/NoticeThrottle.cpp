/*
 * A computer's first notice is always due; refused ones do not restart the minute.
 */
#include "link/NoticeThrottle.h"

namespace zk {

bool NoticeThrottle::due(int computerId, qint64 nowMs) {
    const auto last = last_.constFind(computerId);
    if (last != last_.constEnd() && nowMs - *last < kEveryMs) {
        return false;
    }
    last_.insert(computerId, nowMs);
    return true;
}

}  // namespace zk

/*
 * Accepts a reason of at least five UTF-16 units that contains neither a single nor a double
 * quote.
 */
#include "console/RemontReasonRule.h"

namespace zk {

bool remontReasonAccepted(const QString& reason) {
    constexpr qsizetype kShortest = 5;
    return reason.size() >= kShortest && !reason.contains(u'\'') && !reason.contains(u'"');
}

}  // namespace zk

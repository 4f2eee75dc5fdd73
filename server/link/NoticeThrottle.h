#pragma once

#include <QHash>

namespace zk {

// Tells the operator of a misbehaving club computer once in a while, not once per datagram: a
// computer that floods the desk must not flood the event list and the log with it. Times are
// milliseconds of the desk's clock.
class NoticeThrottle {
public:
    static constexpr qint64 kEveryMs = 60000;

    // True when the computer's notice is due now; it is not due again within kEveryMs.
    bool due(int computerId, qint64 nowMs);

private:
    QHash<int, qint64> last_;
};

}  // namespace zk

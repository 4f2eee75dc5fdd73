#include "core/SessionClock.h"

namespace zk::cl {

SessionClock SessionClock::of(const ClientView& view, const QDateTime& now) {
    SessionClock c;
    if (view.endsAt.isValid()) {
        c.left = true;
        c.seconds = qMax<qint64>(0, now.secsTo(view.endsAt));
    } else if (view.unlockedAt.isValid()) {
        c.seconds = qMax<qint64>(0, view.unlockedAt.secsTo(now));
    }
    return c;
}

QString SessionClock::text() const {
    // What is left is rounded up, so the panel never shows 0:00 while time remains.
    const qint64 minutes = left ? (seconds + 59) / 60 : seconds / 60;
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}

}  // namespace zk::cl

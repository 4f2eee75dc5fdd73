#include "desktop/HomeResetUnit.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <atomic>

using namespace Qt::StringLiterals;

namespace zk::cl {
namespace {

const QString kSystemd = u"org.freedesktop.systemd1"_s;
const QString kManagerPath = u"/org/freedesktop/systemd1"_s;
const QString kManager = u"org.freedesktop.systemd1.Manager"_s;
// systemd answers a start at once; the job's end comes later as a signal.
constexpr int kAnswerTimeoutMs = 2000;

std::atomic<int> connections = 0;

}  // namespace

HomeResetUnit::HomeResetUnit(const QString& user, QString busAddress, DesktopClock clock,
                             QObject* parent)
    : QObject(parent),
      unit_(u"zelkar-home-reset@"_s + user + u".service"_s),
      busAddress_(std::move(busAddress)),
      clock_(std::move(clock)) {}

HomeResetUnit::~HomeResetUnit() {
    disconnectBus();
}

void HomeResetUnit::disconnectBus() {
    if (!connectionName_.isEmpty()) {
        QDBusConnection::disconnectFromBus(connectionName_);
        connectionName_.clear();
    }
}

void HomeResetUnit::start() {
    // A connection of its own for every start: the system bus may have restarted meanwhile.
    disconnectBus();
    connectionName_ = u"zkcl-home-reset-%1"_s.arg(++connections);
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress_, connectionName_);
    waiting_ = true;
    deadline_ = clock_() + std::chrono::milliseconds(kLongest).count();
    if (!bus.isConnected()) {
        finish(false, u"no system bus to start "_s + unit_ + u": "_s + bus.lastError().message());
        return;
    }
    // Listening before asking, so that a job quicker than the answer is not missed.
    // The whole message: a slot with typed arguments is refused until QtDBus has registered
    // QDBusObjectPath, which a fresh client has not, and it would never hear its first job end.
    if (!bus.connect(kSystemd, kManagerPath, kManager, u"JobRemoved"_s, this,
                     SLOT(jobRemoved(QDBusMessage)))) {
        finish(false, u"the end of "_s + unit_ + u" cannot be listened for: "_s +
                          bus.lastError().message());
        return;
    }
    bus.call(QDBusMessage::createMethodCall(kSystemd, kManagerPath, kManager, u"Subscribe"_s),
             QDBus::Block, kAnswerTimeoutMs);
    QDBusMessage request =
        QDBusMessage::createMethodCall(kSystemd, kManagerPath, kManager, u"StartUnit"_s);
    request.setArguments({unit_, u"replace"_s});
    const QDBusMessage reply = bus.call(request, QDBus::Block, kAnswerTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        finish(false,
               unit_ + u" not started: "_s + reply.errorName() + u": "_s + reply.errorMessage());
    }
}

void HomeResetUnit::tick() {
    if (waiting_ && clock_() >= deadline_) {
        finish(false, unit_ + u" did not end in time"_s);
    }
}

void HomeResetUnit::jobRemoved(const QDBusMessage& removed) {
    // JobRemoved(u id, o job, s unit, s result)
    const QVariantList arguments = removed.arguments();
    if (arguments.value(2).toString() == unit_) {
        const QString result = arguments.value(3).toString();
        finish(result == u"done"_s, unit_ + u" ended: "_s + result);
    }
}

void HomeResetUnit::finish(bool done, const QString& message) {
    if (!waiting_) {
        return;
    }
    waiting_ = false;
    Q_EMIT ended(done, message);
}

}  // namespace zk::cl

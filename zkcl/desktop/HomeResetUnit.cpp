#include "desktop/HomeResetUnit.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>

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

HomeResetUnit::HomeResetUnit(const QString& user, QString busAddress, QObject* parent)
    : QObject(parent),
      unit_(u"zelkar-home-reset@"_s + user + u".service"_s),
      busAddress_(std::move(busAddress)),
      deadline_(new QTimer(this)) {
    deadline_->setSingleShot(true);
    deadline_->setInterval(kLongest);
    connect(deadline_, &QTimer::timeout, this,
            [this] { finish(false, unit_ + u" did not end in time"_s); });
}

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
    if (!bus.isConnected()) {
        finish(false, u"no system bus to start "_s + unit_ + u": "_s + bus.lastError().message());
        return;
    }
    // Listening before asking, so that a job quicker than the answer is not missed.
    bus.connect(kSystemd, kManagerPath, kManager, u"JobRemoved"_s, this,
                SLOT(jobRemoved(uint, QDBusObjectPath, QString, QString)));
    bus.call(QDBusMessage::createMethodCall(kSystemd, kManagerPath, kManager, u"Subscribe"_s),
             QDBus::Block, kAnswerTimeoutMs);
    QDBusMessage request =
        QDBusMessage::createMethodCall(kSystemd, kManagerPath, kManager, u"StartUnit"_s);
    request.setArguments({unit_, u"replace"_s});
    const QDBusMessage reply = bus.call(request, QDBus::Block, kAnswerTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        finish(false,
               unit_ + u" not started: "_s + reply.errorName() + u": "_s + reply.errorMessage());
        return;
    }
    if (waiting_) {
        deadline_->start();
    }
}

void HomeResetUnit::jobRemoved(uint, const QDBusObjectPath&, const QString& unit,
                               const QString& result) {
    if (unit == unit_) {
        finish(result == u"done"_s, unit_ + u" ended: "_s + result);
    }
}

void HomeResetUnit::finish(bool done, const QString& message) {
    if (!waiting_) {
        return;
    }
    waiting_ = false;
    deadline_->stop();
    Q_EMIT ended(done, message);
}

}  // namespace zk::cl

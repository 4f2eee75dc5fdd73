/*
 * Each request opens its own system bus connection through BusLine, waits at most kAnswerTimeoutMs
 * for every blocking call, and closes the connection when BusLine leaves scope. Restart and
 * power-off go through askLogind, which asks logind's Can method first and acts only on a plain
 * "yes". Ending sessions, restarting the display manager and setting the clock each send a single
 * call. Each outcome becomes a PowerResult whose message names the step that failed or what was
 * accepted.
 */
#include "desktop/PowerControl.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <atomic>

using namespace Qt::StringLiterals;

namespace zk::cl {

namespace {

// The client's windows wait while logind or timedated think; polkit answers at once for a
// non-interactive request, so two seconds only run out when the service hangs.
constexpr int kAnswerTimeoutMs = 2000;

// A connection of our own for one request, closed afterwards. The process-wide system bus
// connection is fixed at its first use, and a bus restarted since would leave it dead.
class BusLine {
public:
    // name_ is declared before bus_, so it is built first and the connection opens under it;
    // swapping the two members would hand connectToBus a name not yet built. The atomic serial
    // gives each BusLine in the process its own name, e.g. the third one made is
    // zkcl-system-bus-3.
    explicit BusLine(const QString& address)
        : name_(u"zkcl-system-bus-%1"_s.arg(++serial_)),
          bus_(QDBusConnection::connectToBus(address, name_)) {}
    ~BusLine() { QDBusConnection::disconnectFromBus(name_); }
    BusLine(const BusLine&) = delete;
    BusLine& operator=(const BusLine&) = delete;

    bool connected() const { return bus_.isConnected(); }
    QString error() const { return bus_.lastError().message(); }

    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage request = QDBusMessage::createMethodCall(service, path, interface, method);
        request.setArguments(arguments);
        // A timeout comes back as an error message, which failed() treats like any refusal.
        return bus_.call(request, QDBus::Block, kAnswerTimeoutMs);
    }

private:
    static inline std::atomic<int> serial_ = 0;
    QString name_;
    QDBusConnection bus_;
};

// Anything but a method reply, such as an error reply, counts as failed.
bool failed(const QDBusMessage& reply) {
    return reply.type() != QDBusMessage::ReplyMessage;
}

// Only the error name is given when the message text is empty, so no dangling colon is left.
QString describe(const QDBusMessage& reply) {
    return reply.errorMessage().isEmpty() ? reply.errorName()
                                          : reply.errorName() + u": "_s + reply.errorMessage();
}

// Asks logind whether `canMethod` answers "yes", and only then calls `method`: "challenge"
// would mean a password prompt on a screen the customer sits at.
PowerResult askLogind(const QString& address, const QString& what, const QString& canMethod,
                      const QString& method) {
    const QString service = u"org.freedesktop.login1"_s;
    const QString path = u"/org/freedesktop/login1"_s;
    const QString interface = u"org.freedesktop.login1.Manager"_s;

    BusLine bus(address);
    if (!bus.connected()) {
        return {false, what + u" impossible, no system bus: "_s + bus.error()};
    }
    const QDBusMessage can = bus.call(service, path, interface, canMethod);
    if (failed(can)) {
        return {false, what + u" refused by logind: "_s + describe(can)};
    }
    const QString answer = can.arguments().value(0).toString();
    // A reply without arguments gives an empty answer, which falls through to the "not available"
    // case below, as does any word other than yes, no and challenge.
    if (answer == u"no" || answer == u"challenge") {
        return {false, what + u" not permitted by logind ("_s + canMethod + u" answered "_s +
                           answer + u')'};
    }
    if (answer != u"yes") {
        return {false, what + u" not available from logind ("_s + canMethod + u" answered \""_s +
                           answer + u"\")"_s};
    }
    // The single false argument is logind's interactive flag, so polkit never prompts.
    const QDBusMessage done = bus.call(service, path, interface, method, {false});
    if (failed(done)) {
        return {false, what + u" refused by logind: "_s + describe(done)};
    }
    return {true, what + u" accepted by logind"_s};
}

}  // namespace

QString PowerControl::systemBusAddress() {
    const QString fromEnvironment = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return fromEnvironment.isEmpty() ? u"unix:path=/var/run/dbus/system_bus_socket"_s
                                     : fromEnvironment;
}

PowerControl::PowerControl(QString busAddress) : busAddress_(std::move(busAddress)) {}

PowerResult PowerControl::reboot() const {
    return askLogind(busAddress_, u"restart"_s, u"CanReboot"_s, u"Reboot"_s);
}

PowerResult PowerControl::powerOff() const {
    return askLogind(busAddress_, u"shutdown"_s, u"CanPowerOff"_s, u"PowerOff"_s);
}

PowerResult PowerControl::endSessionsOf(uint uid) const {
    BusLine bus(busAddress_);
    if (!bus.connected()) {
        return {false, u"the session cannot be ended, no system bus: "_s + bus.error()};
    }
    const QDBusMessage reply = bus.call(u"org.freedesktop.login1"_s, u"/org/freedesktop/login1"_s,
                                        u"org.freedesktop.login1.Manager"_s, u"TerminateUser"_s,
                                        {QVariant::fromValue(uid)});
    if (failed(reply)) {
        return {false, u"ending the session refused by logind: "_s + describe(reply)};
    }
    return {true, u"the session's end accepted by logind"_s};
}

PowerResult PowerControl::restartDisplayManager() const {
    BusLine bus(busAddress_);
    if (!bus.connected()) {
        return {false, u"the display manager cannot be restarted, no system bus: "_s + bus.error()};
    }
    const QString unit = u"zelkar-display-restart.service"_s;
    const QDBusMessage reply =
        bus.call(u"org.freedesktop.systemd1"_s, u"/org/freedesktop/systemd1"_s,
                 u"org.freedesktop.systemd1.Manager"_s, u"StartUnit"_s, {unit, u"replace"_s});
    if (failed(reply)) {
        return {false, unit + u" not started: "_s + describe(reply)};
    }
    // Success only means systemd took the start request; the unit's own run is not waited for
    // here.
    return {true, unit + u" started: the display manager starts anew"_s};
}

PowerResult PowerControl::setClock(const QDateTime& localTime) const {
    if (!localTime.isValid()) {
        return {false, u"clock not set: the time given is not valid"_s};
    }
    const QString shown = localTime.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    const int year = localTime.date().year();
    // The bounds are inclusive: a year of 2000 or 2100 passes, and 1999 is refused before any bus
    // is opened.
    if (year < 2000 || year > 2100) {
        return {false, u"clock not set: "_s + shown + u" lies outside 2000 to 2100"_s};
    }

    BusLine bus(busAddress_);
    if (!bus.connected()) {
        return {false, u"clock not set, no system bus: "_s + bus.error()};
    }
    // toMSecsSinceEpoch counts from the UTC epoch whatever the time zone of localTime, so
    // multiplying by 1000 gives timedated's microseconds; e.g. 1500 ms becomes 1 500 000 µs.
    const qint64 microsecondsUtc = localTime.toMSecsSinceEpoch() * 1000;
    // The two false arguments ask for an absolute time rather than a shift, and for no interactive
    // authorization.
    const QDBusMessage reply =
        bus.call(u"org.freedesktop.timedate1"_s, u"/org/freedesktop/timedate1"_s,
                 u"org.freedesktop.timedate1"_s, u"SetTime"_s,
                 {QVariant::fromValue(microsecondsUtc), false, false});
    if (failed(reply)) {
        return {false, u"clock setting refused by timedated: "_s + describe(reply)};
    }
    return {true, u"clock set to "_s + shown};
}

}  // namespace zk::cl

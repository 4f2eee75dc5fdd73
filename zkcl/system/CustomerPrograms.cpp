#include "system/CustomerPrograms.h"

#include <QHash>

namespace zk::cl {
namespace {

// The X servers, the buses, the service and session managers, the window managers and desktop
// shells of the desktops club computers run, and the display managers' helpers that run as the
// user. Ending any of them would end the session, unlock nothing and leave the lock without a
// screen, or leave the customer a desktop without its manager.
const QSet<QString>& sessionPrograms() {
    static const QSet<QString> programs{
        QStringLiteral("/usr/lib/systemd/systemd"),
        QStringLiteral("/usr/bin/dbus-daemon"),
        QStringLiteral("/usr/bin/dbus-broker"),
        QStringLiteral("/usr/bin/dbus-broker-launch"),
        QStringLiteral("/usr/lib/xorg/Xorg"),
        QStringLiteral("/usr/bin/Xorg"),
        QStringLiteral("/usr/bin/Xvfb"),
        QStringLiteral("/usr/bin/Xwayland"),
        QStringLiteral("/usr/libexec/gdm-x-session"),
        QStringLiteral("/usr/libexec/gdm-wayland-session"),
        QStringLiteral("/usr/lib/gdm3/gdm-x-session"),
        QStringLiteral("/usr/bin/openbox"),
        QStringLiteral("/usr/bin/lxsession"),
        QStringLiteral("/usr/bin/lxqt-session"),
        QStringLiteral("/usr/bin/xfce4-session"),
        QStringLiteral("/usr/bin/xfwm4"),
        QStringLiteral("/usr/bin/xfdesktop"),
        QStringLiteral("/usr/bin/mate-session"),
        QStringLiteral("/usr/bin/marco"),
        QStringLiteral("/usr/bin/cinnamon-session"),
        QStringLiteral("/usr/bin/muffin"),
        QStringLiteral("/usr/libexec/gnome-session-binary"),
        QStringLiteral("/usr/bin/gnome-shell"),
        QStringLiteral("/usr/bin/mutter"),
        QStringLiteral("/usr/bin/metacity"),
        QStringLiteral("/usr/bin/ksmserver"),
        QStringLiteral("/usr/bin/kwin_x11"),
        QStringLiteral("/usr/bin/plasmashell"),
        QStringLiteral("/usr/bin/fluxbox"),
        QStringLiteral("/usr/bin/icewm"),
        QStringLiteral("/usr/bin/icewm-session"),
    };
    return programs;
}

// On merged-/usr systems /bin, /sbin and /lib are links into /usr; /proc may show either.
QString mergedUsrPath(const QString& executable) {
    for (const char* top : {"/bin/", "/sbin/", "/lib/"}) {
        if (executable.startsWith(QLatin1String(top))) {
            return QStringLiteral("/usr") + executable;
        }
    }
    return executable;
}

}  // namespace

bool CustomerPrograms::isSessionProgram(const QString& executable) {
    return sessionPrograms().contains(mergedUsrPath(executable));
}

CustomerPrograms::CustomerPrograms(const QList<RunningProcess>& processes, qint64 customerUid,
                                   qint64 clientPid, qint64 initPid)
    : customerUid_(customerUid), clientPid_(clientPid), initPid_(initPid) {
    QHash<qint64, RunningProcess> byPid;
    QList<qint64> pending{clientPid};
    for (const RunningProcess& process : processes) {
        byPid.insert(process.pid, process);
        if (isSessionProgram(process.executable)) {
            pending << process.pid;
        }
    }
    // What the session stands on: walked up through parents and session leaders.
    while (!pending.isEmpty()) {
        const qint64 pid = pending.takeLast();
        if (pid <= 0 || sessionCore_.contains(pid)) {
            continue;
        }
        sessionCore_.insert(pid);
        const auto found = byPid.constFind(pid);
        if (found != byPid.cend()) {
            pending << found->parent << found->session;
        }
    }
}

QString CustomerPrograms::refusal(const RunningProcess& process) const {
    if (process.pid == initPid_) {
        return QStringLiteral("it is the system's first process");
    }
    if (process.pid == clientPid_) {
        return QStringLiteral("it is the club client");
    }
    if (customerUid_ < 0 || process.uid != customerUid_) {
        return QStringLiteral("it is not the customer's");
    }
    if (isSessionProgram(process.executable)) {
        return QStringLiteral("it is %1, part of the desktop session").arg(process.executable);
    }
    if (sessionCore_.contains(process.pid)) {
        return QStringLiteral("the desktop session or the club client runs under it");
    }
    // A leader of a session of its own that the system's first process started is a manager of
    // the user's, not a program the customer opened.
    if (process.parent == initPid_ && process.session == process.pid) {
        return QStringLiteral("it leads a session of the system's");
    }
    return QString();
}

}  // namespace zk::cl

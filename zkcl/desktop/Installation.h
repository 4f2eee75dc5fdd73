#pragma once

#include <QString>
#include <QStringList>

namespace zk::cl {

// Where the club client is set to start for the computer's user: an XDG autostart entry and a
// systemd user unit enabled for the user's default target. The operator's "uninstall" takes
// both away, so that the client does not come back at the next login, and leaves the program
// and the unit file for a later install.
class Installation {
public:
    // $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
    static QString userConfigHome();

    explicit Installation(QString configHome = userConfigHome());

    QString autostartEntry() const;
    QString userUnit() const;
    // The link that `systemctl --user enable zkcl.service` makes.
    QString unitEnablingLink() const;

    // Removes the autostart entry and the enabling link. Returns a log line for each: removed,
    // not there, or why it could not be removed. Calling it again changes nothing.
    QStringList uninstall() const;

private:
    QString configHome_;
};

}  // namespace zk::cl

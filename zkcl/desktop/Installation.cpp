#include "desktop/Installation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace zk::cl {

namespace {

QString removeFile(const QString& path, const QString& what) {
    const QFileInfo file(path);
    // exists() follows links: a link whose unit file is gone looks absent, yet it is ours.
    if (!file.exists() && !file.isSymLink()) {
        return what + u" was not there: "_s + path;
    }
    QFile entry(path);
    if (!entry.remove()) {
        return u"could not remove "_s + what + u' ' + path + u": "_s + entry.errorString();
    }
    return u"removed "_s + what + u' ' + path;
}

}  // namespace

QString Installation::userConfigHome() {
    // A relative value is ignored, as systemd and the desktops ignore it: what counts is where
    // they look for the entry and the link.
    const QString fromEnvironment = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(fromEnvironment)) {
        return QDir::cleanPath(fromEnvironment);
    }
    return QDir::homePath() + u"/.config"_s;
}

Installation::Installation(QString configHome) : configHome_(std::move(configHome)) {}

QString Installation::autostartEntry() const {
    return configHome_ + u"/autostart/zkcl.desktop"_s;
}

QString Installation::userUnit() const {
    return configHome_ + u"/systemd/user/zkcl.service"_s;
}

QString Installation::unitEnablingLink() const {
    return configHome_ + u"/systemd/user/default.target.wants/zkcl.service"_s;
}

QStringList Installation::uninstall() const {
    return {removeFile(autostartEntry(), u"autostart entry"_s),
            removeFile(unitEnablingLink(), u"unit's enabling link"_s)};
}

}  // namespace zk::cl

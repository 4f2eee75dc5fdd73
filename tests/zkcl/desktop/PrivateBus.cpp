/*
 * Starts a dbus-daemon from a settings file written into a temporary folder, listening on a socket
 * in that same folder, and reads the address it prints. Its open policy lets any connection own
 * any name and send anywhere, so test objects can claim the names of system services. The
 * destructor terminates the daemon.
 */
#include "zkcl/desktop/PrivateBus.h"

#include <QFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace zk::cl::test {

PrivateBus::PrivateBus() {
    const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
    if (daemon.isEmpty()) {
        error_ = u"dbus-daemon is needed (Debian package dbus)"_s;
        return;
    }
    QFile config(dir_.filePath(u"bus.conf"_s));
    // The temporary folder can fail to be made, so its validity is checked along with the open.
    if (!dir_.isValid() || !config.open(QIODevice::WriteOnly)) {
        error_ = u"the bus's settings cannot be written"_s;
        return;
    }
    // %1 becomes the socket's path inside the temporary folder.
    config.write(
        u"<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:path=%1</listen>"
        "<auth>EXTERNAL</auth><policy context=\"default\">"
        "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
        "<allow own=\"*\"/></policy></busconfig>\n"_s.arg(dir_.filePath(u"bus"_s))
            .toUtf8());
    // Closing flushes the file before the daemon reads it.
    config.close();

    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --nofork keeps the daemon as this process's child, so terminate reaches it; --print-address
    // writes its address as one line on standard output.
    daemon_.start(daemon,
                  {u"--config-file="_s + config.fileName(), u"--nofork"_s, u"--print-address"_s});
    if (!daemon_.waitForStarted()) {
        error_ = daemon_.errorString();
        return;
    }
    // Waits for a whole line; ten seconds without any output end with an error.
    while (!daemon_.canReadLine()) {
        if (!daemon_.waitForReadyRead(10000)) {
            error_ = u"dbus-daemon printed no address"_s;
            return;
        }
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        daemon_.waitForFinished();
    }
}

}  // namespace zk::cl::test

/*
 * Starts a private Xvfb server and learns its display number from what the server prints, then
 * drives that display through separate xdotool and import processes. Each of those gets DISPLAY
 * set to the learned name, so they only reach the server once the constructor has set a name. The
 * destructor stops the server.
 */
#include "zkcl/XDisplay.h"

#include <QStandardPaths>

namespace zk::cl::test {

XDisplay::XDisplay() {
    // Both tools are checked up front, so a missing xdotool shows as a clear error here and not as
    // empty output from later calls.
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        error_ = QStringLiteral("Xvfb not found: scripts/deps.sh installs it (package xvfb)");
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        error_ = QStringLiteral("xdotool not found: scripts/deps.sh installs it");
        return;
    }
    // The server writes its display number on descriptor 1 once it takes clients.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    // With -displayfd 1 Xvfb picks a free display number itself and writes it to standard output;
    // -noreset keeps it from resetting when its last client leaves, and -nolisten tcp leaves it on
    // local sockets only.
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1024x768x24")});
    QByteArray out;
    // The number may come in pieces, so chunks gather until a newline arrives or ten seconds pass
    // with no new output; a server that dies or stays silent leaves nothing, and the error then
    // carries its standard error.
    while (!out.contains('\n') && server_.waitForReadyRead(10000)) {
        out += server_.readAllStandardOutput();
    }
    const QByteArray number = out.trimmed();
    if (number.isEmpty()) {
        error_ = QStringLiteral("Xvfb did not start: ") +
                 QString::fromLocal8Bit(server_.readAllStandardError());
        return;
    }
    // For example, output "7\n" is trimmed to "7" and the name becomes ":7".
    name_ = u':' + QString::fromLatin1(number);
}

XDisplay::~XDisplay() {
    // The server gets five seconds to end after terminate; nothing stronger follows.
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        server_.waitForFinished(5000);
    }
}

QString XDisplay::xdotool(const QStringList& arguments, bool* ok) const {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), name_);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    // ok is true only when xdotool finished within ten seconds without crashing; a non-zero exit
    // code still counts as run.
    const bool ran = tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit;
    if (ok) {
        *ok = ran;
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

QStringList XDisplay::visibleWindows(const QString& title) const {
    // The title is used as a regular expression, anchored with ^ and $ so it must match the whole
    // title; xdotool prints one window id per line.
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), u'^' + title + u'$'})
        .split(u'\n', Qt::SkipEmptyParts);
}

bool XDisplay::screenshot(const QString& path) const {
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) {
        return false;
    }
    QProcess import;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), name_);
    import.setProcessEnvironment(env);
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"), QStringLiteral("root"), path});
    // Also false when import takes longer than twenty seconds or exits with a non-zero code.
    return import.waitForFinished(20000) && import.exitCode() == 0;
}

}  // namespace zk::cl::test

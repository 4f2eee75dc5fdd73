#include "assembly/HeadlessUi.h"

#include "assembly/HeadlessLog.h"

namespace zk {

HeadlessUi::HeadlessUi(ZKServerCore& core, LogonFields credentials)
    : core_(core), credentials_(std::move(credentials)) {}

bool HeadlessUi::showNotice(const QString& text, bool, bool) {
    logLine("notice", text);
    return false;
}

void HeadlessUi::showError(const QString& caption, const QString& text) {
    logErrorLine("error", caption + QStringLiteral(": ") + text);
}

bool HeadlessUi::askYesNo(const QString& caption, const QString& text) {
    logLine("asked", caption + QStringLiteral(": ") + text + QStringLiteral(" -> yes"));
    return true;
}

void HeadlessUi::openUrl(const QUrl& url) {
    logLine("help", url.toString());
}

bool HeadlessUi::runLogonDialog() {
    // The dialog clears what it remembers of the last logon as it opens; so does this one.
    core_.logonMemory().prepare();
    return core_.tryLogon(credentials_);
}

bool HeadlessUi::runConversion(const QString& foundVersion) {
    // Converting a database is a decision for a person at a screen.
    logErrorLine("error", QStringLiteral("database version ") + foundVersion +
                              QStringLiteral(" needs a conversion; run the windowed server"));
    return false;
}

void HeadlessUi::setTickRunning(bool running) {
    if (tickHandler_) {
        tickHandler_(running);
    }
}

void HeadlessUi::setWindowTitle(const QString& title) {
    logLine("title", title);
}

void HeadlessUi::quitApplication() {
    if (quitHandler_) {
        quitHandler_();
    }
}

}  // namespace zk

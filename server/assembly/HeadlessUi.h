#pragma once

#include "core/ServerUi.h"
#include "core/ZKServerCore.h"

#include <functional>

namespace zk {

// The core's questions answered without a screen: every question is a yes, every notice and
// error one line on standard error, and the logon dialog is a logon with the credentials given
// at the start.
class HeadlessUi final : public ServerUi {
public:
    HeadlessUi(ZKServerCore& core, LogonFields credentials);

    // Called when the core wants the tick running or stopped.
    void onTickRunning(std::function<void(bool)> handler) { tickHandler_ = std::move(handler); }
    // Called when the core asks the program to end.
    void onQuit(std::function<void()> handler) { quitHandler_ = std::move(handler); }

    bool showNotice(const QString& text, bool offerDontShowAgain, bool centreOnScreen) override;
    void showError(const QString& caption, const QString& text) override;
    bool askYesNo(const QString& caption, const QString& text) override;
    void openUrl(const QUrl& url) override;
    bool runLogonDialog() override;
    bool runConversion(const QString& foundVersion) override;
    void setTickRunning(bool running) override;
    void setWindowTitle(const QString& title) override;
    void quitApplication() override;
    bool dialogOpen() const override { return false; }

private:
    ZKServerCore& core_;
    LogonFields credentials_;
    std::function<void(bool)> tickHandler_;
    std::function<void()> quitHandler_;
};

}  // namespace zk

/*
 * Declares the widget-based ServerUi that the core calls for notices, questions, modal dialogs and
 * window updates. Its instance needs both the core, for the dialogs it builds, and the main
 * window, which parents the message boxes and receives the title and tick changes.
 */
#pragma once

#include "core/ServerUi.h"

namespace zk {

class TformMain;
class TformZKMessageBox;
class ZKServerCore;

// Answers the core's questions with the real windows: dialogs, message boxes and the browser.
class WidgetUi final : public ServerUi {
public:
    WidgetUi(ZKServerCore& core, TformMain& mainWindow);

    bool showNotice(const QString& text, bool offerDontShowAgain, bool centreOnScreen) override;
    void showError(const QString& caption, const QString& text) override;
    bool askYesNo(const QString& caption, const QString& text) override;
    void openUrl(const QUrl& url) override;
    bool runLogonDialog() override;
    bool runConversion(const QString& foundVersion) override;
    void setTickRunning(bool running) override;
    void setWindowTitle(const QString& title) override;
    void quitApplication() override;
    bool dialogOpen() const override;

private:
    ZKServerCore& core_;
    TformMain& main_;
    // Created once in the constructor as a child of the main window, which owns it, and reused by
    // every showNotice call.
    TformZKMessageBox* messageBox_;
};

}  // namespace zk

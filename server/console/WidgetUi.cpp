/*
 * Implements the core's ServerUi with Qt widgets. Notices reuse one message box owned by the main
 * window, while errors and questions use standard message boxes over the main window. Logon and
 * conversion run modal dialogs and report whether they were accepted, and the remaining calls
 * forward to the main window or the application.
 */
#include "console/WidgetUi.h"

#include "console/frmLogon.h"
#include "console/frmMain.h"
#include "core/ZKServerCore.h"
#include "lang/frmZKMessageBox.h"
#include "upgrade/frmConverting.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>

namespace zk {

WidgetUi::WidgetUi(ZKServerCore& core, TformMain& mainWindow)
    : core_(core), main_(mainWindow), messageBox_(new TformZKMessageBox(&mainWindow)) {}

bool WidgetUi::showNotice(const QString& text, bool offerDontShowAgain, bool centreOnScreen) {
    messageBox_->setText(text);
    messageBox_->SetDontShowAgain(offerDontShowAgain);
    messageBox_->setCentredOnScreen(centreOnScreen);
    messageBox_->exec();
    // Centring is switched off again after each showing, so the shared box is left uncentred
    // between notices.
    messageBox_->setCentredOnScreen(false);
    // Returns whether the operator ticked "don't show again" in this showing.
    return messageBox_->dontShowAgainTicked();
}

void WidgetUi::showError(const QString& caption, const QString& text) {
    QMessageBox::critical(&main_, caption, text);
}

bool WidgetUi::askYesNo(const QString& caption, const QString& text) {
    return QMessageBox::question(&main_, caption, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void WidgetUi::openUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

bool WidgetUi::runLogonDialog() {
    // Repaints the main window at once, so it is drawn behind the modal logon dialog.
    main_.repaint();
    TformLogon dialog(core_, &main_);
    return dialog.exec() == QDialog::Accepted;
}

bool WidgetUi::runConversion(const QString& foundVersion) {
    TformConverting dialog(core_, foundVersion, &main_);
    return dialog.exec() == QDialog::Accepted;
}

void WidgetUi::setTickRunning(bool running) {
    main_.setTickRunning(running);
}

void WidgetUi::setWindowTitle(const QString& title) {
    main_.setWindowTitle(title);
}

void WidgetUi::quitApplication() {
    QApplication::quit();
}

bool WidgetUi::dialogOpen() const {
    // True while any modal widget is active, including dialogs not opened through this class.
    return QApplication::activeModalWidget() != nullptr;
}

}  // namespace zk

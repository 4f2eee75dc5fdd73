#pragma once

#include "core/ClientView.h"
#include "ui/ClientTexts.h"

#include <QWidget>

class QLabel;
class QScreen;
class QStackedWidget;

namespace zk::cl {

class AccountPage;
class LogonPage;

// Covers one screen while the computer is locked. It sits above every other window and outside
// the window manager's reach, so neither task switching nor closing takes it away. The window
// on the main screen also carries the logon screens.
class LockWindow : public QWidget {
    Q_OBJECT
public:
    LockWindow(const ClientTexts& texts, QScreen* screen, bool withForms);

    void render(const ClientView& view, const QString& overrideMessage);
    void cover();
    // Shows the seconds an untouched logon screen has left; empty hides it.
    void setCountdown(const QString& text);
    LogonPage* logonPage() const { return logon_; }
    AccountPage* accountPage() const { return account_; }
    QScreen* coveredScreen() const { return screen_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    const ClientTexts& texts_;
    QScreen* screen_;
    QLabel* lblComputer_;
    QLabel* lblMessage_;
    QLabel* lblWelcome_;
    QLabel* lblCountdown_;
    QLabel* lblLastBill_;
    QStackedWidget* pages_ = nullptr;
    LogonPage* logon_ = nullptr;
    AccountPage* account_ = nullptr;
    ClientView::Mode shownMode_ = ClientView::Mode::Unlocked;
};

}  // namespace zk::cl

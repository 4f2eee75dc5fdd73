/*
 * Builds the full-screen lock window for one screen and redraws it from each ClientView. With
 * forms, a stacked widget holds the logon and account pages, shown only in those modes; render()
 * hands the view to the current page and calls its begin() only when the mode changes. cover()
 * resets the remembered mode whenever the window is shown again, so the page starts fresh after
 * each unlock. A close request is ignored, so the window goes only when the client hides it.
 */
#include "ui/LockWindow.h"

#include "ui/AccountPage.h"
#include "ui/LogonPage.h"
#include "ui/PlainLabel.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zk::cl {
namespace {

constexpr auto kPlainStyle = "QWidget#frmLock { background: #1d2733; } QLabel { color: white; }";
constexpr auto kBlackStyle = "QWidget#frmLock { background: black; } QLabel { color: #c0c0c0; }";
constexpr auto kFormStyle =
    "QWidget#frmLogon, QWidget#frmAccount { background: #2c3a4a; border-radius: 8px; }";

}  // namespace

LockWindow::LockWindow(const ClientTexts& texts, QScreen* screen, bool withForms)
    : QWidget(nullptr,
              Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
      texts_(texts),
      screen_(screen),
      lblComputer_(plainLabel(QStringLiteral("lblComputer"), this)),
      lblMessage_(plainLabel(QStringLiteral("lblMessage"), this)),
      lblWelcome_(plainLabel(QStringLiteral("lblWelcome"), this)),
      lblCountdown_(plainLabel(QStringLiteral("lblCountdown"), this)),
      lblLastBill_(plainLabel(QStringLiteral("lblLastBill"), this)) {
    setObjectName(QStringLiteral("frmLock"));
    setWindowTitle(QStringLiteral("zkcl lock"));
    setAttribute(Qt::WA_StyledBackground);
    QFont big = font();
    // Three and two times the default point size for the computer's name and the message.
    big.setPointSize(big.pointSize() * 3);
    lblComputer_->setFont(big);
    QFont large = font();
    large.setPointSize(large.pointSize() * 2);
    lblMessage_->setFont(large);
    for (QLabel* label : {lblComputer_, lblMessage_, lblWelcome_, lblCountdown_, lblLastBill_}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(lblComputer_);
    layout->addWidget(lblMessage_);
    layout->addWidget(lblLastBill_);
    if (withForms) {
        pages_ = new QStackedWidget(this);
        pages_->setMaximumWidth(520);
        pages_->setStyleSheet(QLatin1String(kFormStyle));
        logon_ = new LogonPage(texts, pages_);
        account_ = new AccountPage(texts, pages_);
        pages_->addWidget(logon_);
        pages_->addWidget(account_);
        // Hidden until render() finds a logon or account mode.
        pages_->hide();
        // Centred at its 520-pixel width rather than stretched across the screen.
        layout->addWidget(pages_, 0, Qt::AlignHCenter);
        layout->addWidget(lblCountdown_);
    } else {
        // The countdown belongs to the forms, so without them it never shows.
        lblCountdown_->hide();
    }
    layout->addWidget(lblWelcome_);
    layout->addStretch();
    setGeometry(screen->geometry());
    // A menu would take the keyboard and the mouse from the lock and hand them to nobody when
    // it closed.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setContextMenuPolicy(Qt::NoContextMenu);
    }
}

void LockWindow::render(const ClientView& view, const QString& overrideMessage) {
    // A black view switches to the black style and hides the welcome text.
    setStyleSheet(QLatin1String(view.black ? kBlackStyle : kPlainStyle));
    lblComputer_->setText(texts_.computer + u' ' + view.computerName);
    QString message = overrideMessage;
    if (message.isEmpty()) {
        // An override wins, then the server's message, then the free-computer text.
        message = view.message.isEmpty() ? texts_.computerFree : view.message;
    }
    lblMessage_->setText(message);
    lblWelcome_->setText(view.welcome);
    lblWelcome_->setVisible(!view.black);
    lblLastBill_->setText(texts_.lastBill + u'\n' + view.lastBill.join(u'\n'));
    lblLastBill_->setVisible(!view.lastBill.isEmpty());
    if (!pages_) {
        return;
    }
    const bool logon = view.mode == ClientView::Mode::Logon;
    const bool account = view.mode == ClientView::Mode::Account;
    pages_->setVisible(logon || account);
    lblCountdown_->setVisible(logon || account);
    if (logon || account) {
        // The cast gives both branches of the conditional one type, QWidget*.
        pages_->setCurrentWidget(logon ? static_cast<QWidget*>(logon_) : account_);
        if (logon) {
            logon_->render(view);
        } else {
            account_->render(view);
        }
        // begin() runs only on entering a mode, so a render every second does not clear what the
        // customer is typing; activateWindow gives the form the keyboard.
        if (view.mode != shownMode_) {
            activateWindow();
            logon ? logon_->begin() : account_->begin();
        }
    }
    // Remembered in every mode, so leaving the forms and coming back begins the page again.
    shownMode_ = view.mode;
}

void LockWindow::cover() {
    // Taken from the screen again on each cover, so a changed resolution is still covered.
    setGeometry(screen_->geometry());
    if (!isVisible()) {
        show();
        // A window shown anew has no page begun; this mode makes the next logon or account render
        // call begin().
        shownMode_ = ClientView::Mode::Unlocked;
    }
    // Raised on every call, so it goes over windows opened since it was last covered.
    raise();
}

void LockWindow::setCountdown(const QString& text) {
    lblCountdown_->setText(text);
}

void LockWindow::closeEvent(QCloseEvent* event) {
    // Only the client itself takes the lock away, by hiding the window.
    event->ignore();
}

}  // namespace zk::cl

/*
 * Builds the session panel as a frameless, always-on-top tool window that never takes focus, and
 * refreshes it from the engine's view. render writes the session time, the server's bill lines and
 * the closing notice, and shows the stop button only for the customer's own session. It then
 * resizes the window to its contents and moves it to the top-right corner of the primary screen's
 * available area. ScreenController calls render once a second with the same clock it gives the
 * engine.
 */
#include "ui/SessionPanel.h"

#include "core/SessionClock.h"
#include "ui/PlainLabel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zk::cl {

SessionPanel::SessionPanel(const ClientTexts& texts)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      texts_(texts),
      lblTime_(plainLabel(QStringLiteral("lblTime"), this)),
      lblBill_(plainLabel(QStringLiteral("lblBill"), this)),
      lblClosing_(plainLabel(QStringLiteral("lblClosing"), this, texts.closing)),
      butStop_(new QPushButton(texts.stop, this)) {
    setObjectName(QStringLiteral("frmPanel"));
    setWindowTitle(QStringLiteral("zkcl panel"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("QWidget#frmPanel { background: #1d2733; } QLabel { color: white; }"
                       " QLabel#lblClosing { color: #ffb040; font-weight: bold; }"));
    QFont big = font();
    // Integer arithmetic: a 10 point font becomes 15 points, and a 9 point font becomes 13.
    big.setPointSize(big.pointSize() * 3 / 2);
    big.setBold(true);
    lblTime_->setFont(big);
    butStop_->setObjectName(QStringLiteral("butStop"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTime_);
    layout->addWidget(lblClosing_);
    layout->addWidget(lblBill_);
    layout->addWidget(butStop_);
    connect(butStop_, &QPushButton::clicked, this, &SessionPanel::stop);
}

void SessionPanel::render(const ClientView& view, const QDateTime& now) {
    const SessionClock clock = SessionClock::of(view, now);
    // SessionClock decides whether the time counts down (time left) or up (session time).
    lblTime_->setText((clock.left ? texts_.timeLeft : texts_.sessionTime) + QStringLiteral(": ") +
                      clock.text());
    lblBill_->setText(view.bill.join(u'\n'));
    // An empty bill hides the label instead of leaving a blank line.
    lblBill_->setVisible(!view.bill.isEmpty());
    lblClosing_->setVisible(view.closingTime);
    butStop_->setVisible(view.ownSession);
    // The size must be settled first, because place uses width().
    adjustSize();
    place();
}

void SessionPanel::place() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Leaves an 8 pixel margin. With available right edge 1919 and width 200, the panel's x is
    // 1711.
    move(area.right() - width() - 8, area.top() + 8);
}

}  // namespace zk::cl

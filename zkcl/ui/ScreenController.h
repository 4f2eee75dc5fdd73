#pragma once

#include "ui/ClientTexts.h"
#include "ui/WindowGrab.h"

#include <QObject>
#include <QVector>

class QScreen;
class QTimer;

namespace zk::cl {

class ClientEngine;
class LockWindow;
class SessionPanel;

// Puts the engine's view on the screens: a lock window on every screen, holding the keyboard and
// the mouse, while the computer is locked, the session panel while it is not. It also gives the
// engine its clock, once a second.
class ScreenController : public QObject {
    Q_OBJECT
public:
    ScreenController(ClientEngine& engine, const ClientTexts& texts, QObject* parent = nullptr);
    ~ScreenController() override;

    // A text the lock windows show instead of the server's, e.g. that the client is not set up.
    void setFixedMessage(const QString& text);
    void render();
    // Whether the lock windows hold the keyboard and the mouse.
    bool lockHeld() const { return grab_.keyboardHeld() && grab_.pointerHeld(); }

Q_SIGNALS:
    void lockHeldChanged();

private:
    void tick();
    void rebuildLockWindows();
    void logLine();
    LockWindow* mainLockWindow() const;

    ClientEngine& engine_;
    const ClientTexts& texts_;
    WindowGrab grab_;
    QVector<LockWindow*> lockWindows_;
    SessionPanel* panel_;
    QTimer* timer_;
    QString fixedMessage_;
    QString lastLogged_;
};

}  // namespace zk::cl

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <chrono>

class QTimer;
class QWidget;

namespace zk::cl {

// Holds the keyboard and the pointer for one of the client's windows while the computer is
// locked: every key and click goes to that window alone, so neither the window manager's
// shortcuts nor any other program sees them, and the logon forms in it still get their keys.
// A grab another program holds is tried again on a timer, never by waiting on the window
// thread; when it is still held elsewhere after kDeadline, heldElsewhere() says so once.
class WindowGrab : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRetry{50};
    static constexpr std::chrono::milliseconds kDeadline{1000};

    explicit WindowGrab(QObject* parent = nullptr);
    ~WindowGrab() override;

    // Takes keyboard and pointer for `window`, or takes them anew when it holds them already,
    // so that a grab lost (to a popup's end, say) is soon back.
    void hold(QWidget* window);
    void release();
    bool keyboardHeld() const { return keyboard_; }
    bool pointerHeld() const { return pointer_; }

Q_SIGNALS:
    void changed();
    void heldElsewhere();

private:
    void attempt();

    QPointer<QWidget> window_;
    QTimer* retry_;
    QElapsedTimer heldByOtherSince_;
    bool keyboard_ = false;
    bool pointer_ = false;
    bool reported_ = false;
    bool noDisplayLogged_ = false;
};

}  // namespace zk::cl

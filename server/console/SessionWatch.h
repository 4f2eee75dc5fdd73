#pragma once

#include <QTimer>

class QDialog;

namespace zk {

class TClub;

// Closes a dialog as Cancel, within a second, once the session it was opened on has ended or
// given way to another one on its computer.
class SessionWatch : public QObject {
    Q_OBJECT
public:
    SessionWatch(TClub& club, int computerId, QDialog* dialog);

    void start();
    void stop() { timer_.stop(); }
    // True when the session is still the one the dialog was opened on; closes the dialog if not.
    bool check();

private:
    TClub& club_;
    int computerId_;
    int sessionId_ = 0;
    QDialog* dialog_;
    QTimer timer_;
};

}  // namespace zk

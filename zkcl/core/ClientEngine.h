#pragma once

#include "core/ClientOptions.h"
#include "core/ClientView.h"
#include "protocol/ZKProtocol.h"

#include <QObject>

#include <functional>

namespace zk::cl {

class ClientSystem;

// The club client's mind: takes the server's messages and the customer's actions, keeps the
// view the windows draw, answers the server and follows the options while the server is silent.
// It starts locked: whatever happened before a restart, the server must free the computer again.
class ClientEngine : public QObject {
    Q_OBJECT
public:
    using Send = std::function<void(const QString& body)>;

    // How long the server may be silent before the client counts itself on its own: four of the
    // server's ticks, as the server itself waits before it counts the computer lost.
    static constexpr int kSilenceSeconds = 20;
    // How long the lock window shows the time-up text after a session ended.
    static constexpr int kStopMessageSeconds = 30;

    ClientEngine(ClientOptions options, ClientSystem& system, Send send, QObject* parent = nullptr);

    const ClientView& view() const { return view_; }
    const ClientOptions& options() const { return options_; }

    // Says "restarting" so the server sends its options and asks who we are.
    void announce(const QDateTime& now);
    void receive(const DecodedMessage& message, const QDateTime& now);
    // Once a second or so: the timers of the screens, the silent server, the options' clocks.
    void tick(const QDateTime& now);

    // At the start: the bill of a post-paid session that ended before, shown on the lock window
    // until the next session as if the client had never stopped.
    void showLastBill(const QStringList& bill);

    // The customer's actions on the logon screens and the panel.
    void logOn(const QString& nameOrNumber, const QString& password, const QString& code);
    void askCost(const QString& tariff, const QString& sum);
    void order(const QString& tariff, const QString& sum);
    // Orders the packet whose price the screen shows, at that price: "How much time?" for a
    // packet, asked with no sum, gives it.
    void buyPacket();
    void leave();
    void stopSession();

    // The lock could not take the keyboard or the mouse: another program holds it and would go
    // on getting the customer's input. The server hears of it, and the customer's session is
    // ended, which ends that program's hold with it.
    void inputHeldElsewhere();

    // Whether a customer may have the desktop: not while the last customer's programs and files
    // are being cleared away. An unlock waits meanwhile, and happens once the desktop is ready,
    // unless a lock came in between.
    void setDesktopReady(bool ready, const QDateTime& now);
    // What the server's event list shows then.
    static constexpr QLatin1StringView kInputHeldElsewhere{
        "another program held the keyboard or the mouse against the lock; the session of the "
        "computer's user was ended"};

Q_SIGNALS:
    void viewChanged();
    // The options changed and should be kept for the next start.
    void optionsChanged();
    // A lock was decided, by the server or by the client itself: whoever had the desktop has
    // lost it. Said again with every lock the server repeats.
    void lockDecided();

private:
    void lock(const QString& letters, const QDateTime& now);
    void unlock(const QDateTime& now);
    void showAccount(const QString& value, const QDateTime& now);
    void showSessionLeft(const QString& value, const QDateTime& now);
    void showRefusal(const QString& value);
    void showCost(const QString& value);
    void clearCost();
    void applyOption(const QString& key, const QString& value);
    void setClock(const QString& value);
    bool handleAuth(const DecodedMessage& m, const QDateTime& now);
    bool handleRequest(const DecodedMessage& m);
    void handleSilence(const QDateTime& now);
    void changed();

    ClientOptions options_;
    ClientSystem& system_;
    Send send_;
    ClientView view_;
    ClientView shown_;
    QDateTime heardAt_;
    QDateTime lastTick_;
    QDateTime sessionEndedAt_;
    bool restartDone_ = false;
    bool desktopReady_ = true;
    bool unlockWaiting_ = false;
    QString askedTariff_;
    QString askedSum_;
    qint64 askedSeconds_ = 0;
};

}  // namespace zk::cl

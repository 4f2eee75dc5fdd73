#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zk::cl {

// Everything the customer sees, as the engine decided it. The windows draw it, and hold the
// keyboard and the mouse whenever it is locked; nothing else decides whether it is.
struct ClientView {
    enum class Mode {
        Locked,    // lock window; the logon screens are closed
        Logon,     // lock window with the logon form
        Account,   // lock window with the customer's balance and the tariffs
        Unlocked,  // the desktop with the session panel
    };

    Mode mode = Mode::Locked;
    bool black = false;  // "d": nothing of the desktop shows
    QString computerName;
    QString message;  // on the lock window: the computer-free or the time-up text
    QString welcome;

    int codeNumber = 0;         // the security code to ask for, 0 for none
    QString failure;            // the server's answer to a refused logon
    bool slashRefused = false;  // the customer typed a "/", which the request cannot carry
    QDateTime screenDeadline;   // when an untouched logon or account screen closes

    // Why the server refused the customer's order or cost question: a reason the client may
    // say in its own words (see wire::refusal), a sum that goes with it, and the server's words.
    struct Refusal {
        QString reason;
        QString figure;
        QString words;
        bool operator==(const Refusal&) const = default;
    };

    QString balance;
    QString accountName;
    QString accountNumber;
    int discount = 0;  // percent off the account's time
    QStringList tariffs;
    QStringList packets;   // those of the tariffs that are packets, sold whole without a sum
    QString costFor;       // the tariff or packet the answer to "How much time?" is for
    QDateTime costStart;   // a packet's window: from
    QDateTime costEnd;     // until when the asked sum buys the asked tariff, or the packet's end
    int costDiscount = 0;  // the percent off that the answer counted with
    QString costPrice;     // a packet's price after the discount, as the server wrote it
    Refusal refusal;       // empty reason: nothing was refused

    QStringList bill;  // the server's bill lines
    QDateTime unlockedAt;
    QDateTime endsAt;          // the planned end, when the session has one to count down to
    bool postpaid = false;     // the customer pays afterwards: the panel shows the time run
    bool ownSession = false;   // the customer may stop it from the panel
    bool closingTime = false;  // the club's closing time has come during the session
    // The bill of a post-paid session that ended, shown on the lock window until the next
    // session, so that the customer knows what to pay at the desk.
    QStringList lastBill;

    bool locked() const { return mode != Mode::Unlocked; }
    bool operator==(const ClientView&) const = default;
};

}  // namespace zk::cl

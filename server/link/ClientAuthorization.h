#pragma once

#include "datetime/zkdatetime.h"
#include "link/LogonThrottle.h"
#include "link/PasswordChecks.h"

#include <QObject>

namespace zk {

class ClientLink;
class TAccountSystem;
class TClub;
struct TComputer;
class ZKServerCore;

// The customer's side of the desk: logging on at a club computer with a prepaid account,
// asking what money buys, ordering time and stopping it again.
class ClientAuthorization : public QObject {
    Q_OBJECT
public:
    static constexpr int kFailuresBeforeClosing = 3;

    ClientAuthorization(ZKServerCore& core, TClub& club, ClientLink& link, TAccountSystem& accounts,
                        QObject* parent = nullptr);

    // The operator opens the logon screen on the selected free computers.
    void allowLogon(const QVector<int>& computerIds);
    // Logon screens whose time is up close (every tick).
    void expire();
    void handle(int computerIndex, const QString& name, const QString& value);

    QString tariffList() const;
    // balance/name/number/discount percent, as the account screen shows them.
    QString accountAnswer(int accountIndex) const;

private:
    // The database checks the logon, and the window's thread never waits for it: the verdict
    // comes back in passwordChecked, or checkFailed when there is none.
    void logOn(TComputer& computer, const QString& value);
    void passwordChecked(int computerId, int accountNumber);
    void checkFailed(int computerId, const DbError& error);
    TComputer* computerOfCheck(int computerId);
    // Counts towards the three wrong logons that close the logon screen.
    void refuseLogon(TComputer& computer, const QString& answer);
    void askCost(TComputer& computer, const QString& value);
    void order(TComputer& computer, const QString& value);
    void stopOrdered(TComputer& computer);
    int tariffByName(const QString& name) const;  // the tariff id, or -1
    // Whether the sum is within what a session may start with; when it is not, the customer
    // hears why.
    bool sumAllowed(TComputer& computer, double sum);
    // A name that is no tariff: a packet of the list, or nothing on sale here.
    void refuseUnsold(TComputer& computer, const QString& name);
    // Tells the customer why (our own client only) and shows him his account again.
    void refuse(TComputer& computer, QLatin1String reason, const QString& figure,
                const QString& words);
    // How long sum lasts from start on this computer for an account with `discount` percent off.
    double timeBought(const TComputer& computer, int tariffId, int discount, double sum,
                      TDateTime start);
    void send(const TComputer& computer, const QString& body);
    void afterChange();

    ZKServerCore& core_;
    TClub& club_;
    ClientLink& link_;
    TAccountSystem& accounts_;
    LogonThrottle throttle_;
    PasswordChecks checks_;
};

}  // namespace zk

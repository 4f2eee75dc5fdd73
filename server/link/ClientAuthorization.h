#pragma once

#include "datetime/zkdatetime.h"
#include "link/LogonThrottle.h"
#include "link/PasswordChecks.h"
#include "tariffs/TariffOffers.h"

#include <QObject>

#include <optional>

namespace zk {

class ClientLink;
class TAccountSystem;
class TClub;
struct TComputer;
struct TSession;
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
    // The lines of the tariff list now, or only its packets.
    QStringList offerTexts(bool packetsOnly) const;
    // What the customer named: a tariff, or a packet on sale now. The customer hears why
    // anything else is not sold here.
    std::optional<TariffOffer> offerNamed(TComputer& computer, const QString& name);
    // Whether the sum is within what a session may start with; when it is not, the customer
    // hears why.
    bool sumAllowed(TComputer& computer, double sum);
    struct PacketQuote {
        double price = 0;
        int discount = 0;
    };
    // What the packet costs the customer logged on here (a guest when nobody is), as the
    // database sells it; nothing when it cannot be sold to him, and he hears why.
    std::optional<PacketQuote> quotePacket(TComputer& computer, const TariffOffer& packet);
    void orderPacket(TComputer& computer, const TariffOffer& packet, const QString& agreed);
    // Starts the session from the account, or tells the customer why the database refused.
    void sell(TComputer& computer, TSession session);
    // Tells the customer why (our own client only) and shows him his account again.
    void refuse(TComputer& computer, QLatin1String reason, const QString& figure,
                const QString& words);
    // The database refused the customer's order: he sees why and his account as it is now, and
    // the operator reads the database's words.
    void refusedByDatabase(TComputer& computer, const DbError& error);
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

#pragma once

#include "core/ClientView.h"

#include <QString>

namespace zk::cl {

// The client's own words on the customer's screens, in the club's language.
struct ClientTexts {
    QString computer;
    QString computerFree;
    QString notConfigured;
    QString logonTitle;
    QString nameOrNumber;
    QString password;
    QString code;  // %1: the code's number
    QString logOn;
    QString cancel;
    QString slashRefused;
    QString account;
    QString balance;
    QString tariff;
    QString sum;
    QString askCost;
    QString buysUntil;    // %1: the time of day
    QString packetOffer;  // %1 to %2: the packet's window, %3: its price
    QString order;
    QString buyFor;  // %1: the packet's price
    QString leave;
    QString timeLeft;
    QString sessionTime;
    QString stop;
    QString closing;
    QString closesIn;  // %1: seconds
    QString discount;
    QString percentOff;  // %1: the percent
    QString lastBill;
    QString refusedTariff;
    QString refusedNotNow;
    QString refusedPrice;    // %1: the price
    QString refusedMinimum;  // %1: the sum
    QString refusedMaximum;  // %1: the sum
    QString refusedMoney;
    QString refusedBlocked;

    static ClientTexts forLanguage(const QString& language);
    // Why the server refused, in these words where the reason is one of the client's own, else
    // in the server's.
    QString refusal(const ClientView::Refusal& refusal) const;
};

}  // namespace zk::cl

#pragma once

#include "club/TSession.h"
#include "tariffs/TTarif.h"

namespace zk {

struct TOptions;

// The money of a session at one moment.
struct SessionMoney {
    double costSoFar = 0;  // of the current part
    double timeCost = 0;
    double printCost = 0;
    double trafficCost = 0;
    double totalCost = 0;  // rounded up by the tariff
    double balance = 0;    // positive: money back; negative: money to take
};

SessionMoney sessionMoney(const TSession& session, const TTarif& tariff, bool vip,
                          const TOptions& options, TDateTime now);
// The time of an account's session costs less by its discount; traffic and pages do not.
// Where the money of a money session runs out, after its traffic and printing are paid.
TDateTime computedStop(const TSession& session, const TTarif& tariff, bool vip,
                       const TOptions& options);
double trafficCost(quint64 traffic, const TOptions& options);
double printCost(qint64 printed, const TOptions& options);
QString trafficText(quint64 traffic, const TOptions& options);  // "1.50 MB"
QString tariffText(const TSession& session, const TTarif& tariff);
QString moneyText(double sum);       // two decimals
QString timeOfDayText(TDateTime t);  // HH:mm:ss

}  // namespace zk

/*
 * Computes a session's money and its planned end from the tariff engine and the options, and
 * formats money, time, traffic and tariff names for display. sessionMoney builds the costs in
 * order: the time cost from the span's discounted price, then the print and traffic costs, then
 * the tariff's rounding and the balance. computedStop goes the other way: it turns the money paid,
 * less traffic and printing, into time.
 */
#include "club/SessionFigures.h"

#include "base/MoneyCompare.h"
#include "lang/ZKlangutils.h"
#include "options/TOptions.h"
#include "tariffs/Discount.h"
#include "tariffs/TariffEngine.h"
#include "tariffs/TariffOffers.h"

namespace zk {

// A TrafficByteInMB of 0 makes traffic free rather than dividing by zero. For example, 3145728
// bytes at 1048576 bytes per MB and a TrafficCost of 2 cost 6.
double trafficCost(quint64 traffic, const TOptions& options) {
    return options.TrafficByteInMB == 0
               ? 0.0
               : double(traffic) * options.TrafficCost / options.TrafficByteInMB;
}

double printCost(qint64 printed, const TOptions& options) {
    return printed * options.DefaultPrinterPrice;
}

SessionMoney sessionMoney(const TSession& s, const TTarif& tariff, bool vip,
                          const TOptions& options, TDateTime now) {
    SessionMoney m;
    // The bill runs up to now, but never past the planned stop.
    const TDateTime end = std::min(now, s.stop);
    const double c = DiscountedPrice(CostOfSpan(tariff, options, vip, end, s.start), s.discount);
    // A packet costs its whole summa unless change is enabled and summa is above the span's price
    // c. With summa 10 and c 4, it costs 4 with change and 10 without.
    m.costSoFar = s.isPacket() && (!options.EnableChangeForPackets || s.summa <= c) ? s.summa : c;
    // Repair time is free. Otherwise payed beyond summa is added to the current part's cost: with
    // payed 15, summa 10 and costSoFar 4, timeCost is 9.
    m.timeCost = s.isRepair() ? 0.0 : m.costSoFar + (s.payed - s.summa);
    m.printCost = printCost(s.printed, options);
    m.trafficCost = trafficCost(s.traffic, options);
    m.totalCost = RoundMoney(tariff.roundmoney, 1, m.timeCost + m.printCost + m.trafficCost);
    // A postpaid session owes its whole total. A prepaid one gets back what it paid less the
    // total: payed 10 and total 7.5 give 2.5 back.
    m.balance = s.isPostpay() ? -m.totalCost : s.payed - m.totalCost;
    // Paid to the cent is even, whatever the binary fractions left over.
    if (compareMoney(m.balance, 0) == 0) {
        m.balance = 0;
    }
    return m;
}

TDateTime computedStop(const TSession& s, const TTarif& tariff, bool vip, const TOptions& options) {
    const double money = s.payed - trafficCost(s.traffic, options) - printCost(s.printed, options);
    return s.start +
           TimeForMoney(tariff, options, vip, MoneyBeforeDiscount(money, s.discount), s.start);
}

QString moneyText(double sum) {
    return QString::number(sum, 'f', 2);
}

QString timeOfDayText(TDateTime t) {
    return t.toQDateTime().toString(QStringLiteral("HH:mm:ss"));
}

QString trafficText(quint64 traffic, const TOptions& options) {
    // The same zero guard as trafficCost, so an unset megabyte size shows 0.00.
    const double mb =
        options.TrafficByteInMB == 0 ? 0.0 : double(traffic) / options.TrafficByteInMB;
    return moneyText(mb) + u' ' + Translate(QStringLiteral("MB"));
}

QString tariffText(const TSession& s, const TTarif& tariff) {
    if (s.isRepair()) {
        return Translate(QStringLiteral("subRemont"));
    }
    if (s.isPacket()) {
        return PacketOfferText(tariff, PacketName(tariff, s.whole));
    }
    return tariff.name;
}

}  // namespace zk

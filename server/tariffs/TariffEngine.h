#pragma once

#include "tariffs/TTarif.h"

namespace zk {

struct TOptions;

// How a window of a variant meets a span from s to e: 0 not at all, 1 the span lies in the
// window, 2 the window lies inside the span, 3 the span starts in the window and leaves it,
// 4 the span starts before the window and ends in it, 5 the span covers the gap of a window
// that wraps past midnight and reaches into both of its parts.
int WindowRelation(const TTarifVariants& variant, TDateTime s, TDateTime e);

// The raw price of the span: the cheapest variant wins wherever several cover a moment; time no
// variant covers is free. No rounding, VIP surcharge or minimum.
double SpanCost(const TTarif& tariff, TDateTime end, TDateTime start);

// The variant that prices the first moment of the span as SpanCost assigns them: an index into
// the tariff's variants, -1 when no variant covers that moment.
int StartingVariant(const TTarif& tariff, TDateTime end, TDateTime start);

// The latest whole minute after start (1 to 1439) up to which the money lasts.
TDateTime EndForMoney(const TTarif& tariff, double money, TDateTime start);
// The same by trying every minute from the latest down; the yardstick of EndForMoney.
TDateTime EndForMoneyReference(const TTarif& tariff, double money, TDateTime start);

// How long the money lasts from start (a length in days), rounded down by the tariff.
double TimeForMoney(const TTarif& tariff, const TOptions& options, bool vip, double money,
                    TDateTime start);
// The price of a span, its length rounded up by the tariff, with the VIP surcharge and the
// club's minimum charge; not rounded to the money step.
double CostOfSpan(const TTarif& tariff, const TOptions& options, bool vip, TDateTime end,
                  TDateTime start);

// Rounds a length (days) to a multiple of `step` seconds; +1 up, -1 down. A step of 0 leaves
// the whole seconds as they are.
double RoundTime(int step, int direction, double length);
// Rounds a sum to a multiple of `step`; +1 up, -1 down. A step of 0 or less leaves it.
double RoundMoney(double step, int direction, double sum);

double PacketStart(const TTarif& tariff, int variantId);   // time of day
double PacketLength(const TTarif& tariff, int variantId);  // length in days
double PacketPrice(const TTarif& tariff, const TOptions& options, int variantId, bool vip);
bool PacketStartedYesterday(const TTarif& tariff, int variantId, TDateTime now);
QString PacketName(const TTarif& tariff, int variantId);
bool PacketOnSale(const TTarifVariants& variant, TDateTime moment);
// The window of the packet that `now` falls in, from its start to its end: a night packet
// bought after midnight began the day before. A packet sold at `now` runs to the window's end.
struct PacketWindow {
    TDateTime start;
    TDateTime end;
};
PacketWindow PacketWindowAt(const TTarif& tariff, int variantId, TDateTime now);

// Whole seconds of the time-of-day part of a length: hours, minutes and seconds, without the
// milliseconds and whole days.
int SecondsOf(double length);

}  // namespace zk

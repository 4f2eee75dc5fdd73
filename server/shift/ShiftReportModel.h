#pragma once

#include "datetime/zkdatetime.h"

#include <QStringList>

namespace zk {

class TClub;
class ZKServerCore;

// The money the desk took in one shift, split as the cashier hands it over.
struct ShiftFigures {
    TDateTime start;
    TDateTime end;
    double timeMoney = 0;
    double serviceMoney = 0;
    double trafficMoney = 0;
    double printedMoney = 0;
    double accountsPaid = 0;
    double accountsReturned = 0;
    // The cash to hand over (sessions of guests, goods, and money paid onto and back from
    // accounts) as the database counts it, in whole cents: the figure a close must give, which
    // re-adding the lines in binary fractions could miss by a cent.
    qint64 cashCents = 0;
    double total() const { return double(cashCents) / 100.0; }
};

// The shift report without its window: the figures since the last close, the statement the
// cashier reads, and the close.
class ShiftReportModel {
public:
    ShiftReportModel(ZKServerCore& core, TClub& club) : core_(core), club_(club) {}

    // Reads the figures of the shift a close now would end.
    ShiftFigures figures();
    // The statement: the period, the operator, the money by kind, the total and the money still
    // held for running pre-paid sessions.
    QStringList statement(const ShiftFigures& f);
    // A login that watches other desks only looks.
    bool mayClose() const;
    // Closes the shift that began at `start` with its figures read again now, so that money
    // taken meanwhile counts; the database refuses the close when another desk closed it first.
    // Returns the total recorded.
    double close(TDateTime start, const QString& comment);

private:
    ZKServerCore& core_;
    TClub& club_;
};

}  // namespace zk

#pragma once

#include "datetime/zkdatetime.h"

#include <QString>

namespace zk {

// One running session as the database returns it. Repair sessions have tariff 0, packet
// sessions carry their packet's variant id in `whole`, all others are money sessions.
struct TSession {
    int idSessions = 0;
    int idClients = 0;  // 0: a guest
    int discount = 0;   // percent off the price of its time, as sold to its account
    QString description;
    int whole = 0;
    int postpay = 0;
    quint64 traffic = 0;  // bytes: a long session passes 4 GiB
    int printed = 0;
    double payed = 0;
    int idSessionsAdd = 0;
    int idComp = 0;
    int idTarif = 0;
    TDateTime start;  // of the current part
    TDateTime stop;   // planned end
    int minpenalty = 0;
    double summa = 0;  // money of the current part
    TDateTime started;
    qint64 trafficUnsaved = 0;
    int printedUnsaved = 0;

    bool isRepair() const { return idTarif == 0; }
    bool isPacket() const { return idTarif != 0 && whole != 0; }
    bool isMoney() const { return idTarif != 0 && whole == 0; }
    bool isPostpay() const { return postpay == 1; }
};

}  // namespace zk

Q_DECLARE_METATYPE(zk::TSession)

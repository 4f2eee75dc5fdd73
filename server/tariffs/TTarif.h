#pragma once

#include "datetime/zkdatetime.h"

#include <QString>
#include <QVector>

namespace zk {

// One time window of a tariff: a price per hour on some days, or a packet sold whole.
struct TTarifVariants {
    int id = 0;
    int tariffId = 0;
    QString name;
    double start = 0;  // time of day as a fraction of a day
    double stop = 0;   // 0:00 is the end of the day
    double cost = 0;   // per hour, or the whole price of a packet
    bool ispacket = false;
    QString daysOfWeek;  // digits 1 (Monday) ... 7 (Sunday): the days the window starts
    bool hasCondition = false;
    QString conditionOperator;  // "=" or ">="
    int conditionMinutes = 60;
    QString endDays;     // the days the window ends; derived from the above
    qint64 version = 0;  // of the row as read; the tariff page gives it back with a change

    // Reads the stored condition text ("" or ">=/60"): operator before "/", minutes after.
    void setCondition(const QString& stored);
    // Computes endDays; call after the times and days are set.
    void deriveEndDays();
};

// A tariff: what an hour costs at every moment of the week.
struct TTarif {
    static constexpr int kMaxVariants = 50;

    int id = 0;
    QString name;
    int internet = 0;
    int calctraffic = 0;
    quint16 roundtime = 1;  // seconds
    double roundmoney = 1.0;
    qint64 version = 0;  // of the row as read; the tariff page gives it back with a change
    QVector<TTarifVariants> variants;
};

}  // namespace zk

Q_DECLARE_METATYPE(zk::TTarif)
Q_DECLARE_METATYPE(zk::TTarifVariants)

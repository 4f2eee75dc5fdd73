#pragma once

#include "TestDatabase.h"

#include <QVector>

namespace zk::test {

// A small club written straight into a test database: computers at 127.0.0.2 and up (number i
// at 127.0.0.(i+1)), and a tariff "Day" with an hourly price, a cheaper night window and a
// packet. Returns the ids.
struct ClubFixture {
    QVector<int> computerIds;
    int tariffId = 0;
    int packetId = 0;

    ClubFixture(const TestDatabase& db, int computers, int vipEvery = 0);

    // An enabled customer account with its password hashed and a balance booked as a correction;
    // returns its number.
    static int addAccount(const TestDatabase& db, const QString& name, const QString& password,
                          int money);
};

}  // namespace zk::test

#pragma once

#include "support/TestDatabase.h"

#include <QVector>

namespace zk::test {

// A small club written straight into a test database: computers at 127.0.0.2 and up (number i
// at 127.0.0.(i+1)), and a tariff "Day" with an hourly price of 60, a night window at 30 an hour
// and a packet for the night at 100. Returns the ids.
struct ClubFixture {
    enum class Night {
        // 22:00 to 6:00, for tests that work at moments of their own.
        TenToSix,
        // Out of reach of the hours a test works in (ten hours back to six ahead), for tests that
        // work at the clock's moment: what their sessions cost and which packets are on sale do
        // not hang on the hour they run at.
        AwayFromNow,
    };

    QVector<int> computerIds;
    int tariffId = 0;
    int packetId = 0;

    ClubFixture(const TestDatabase& db, int computers, int vipEvery = 0,
                Night night = Night::AwayFromNow);

    // An enabled customer account with its password hashed and a balance booked as a correction;
    // returns its number.
    static int addAccount(const TestDatabase& db, const QString& name, const QString& password,
                          int money);
};

}  // namespace zk::test

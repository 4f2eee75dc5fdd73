#pragma once

#include <QString>
#include <QVector>

namespace zk {
class DbConnection;
}

namespace zk::clubday {

// A customer account of the club day: what a customer types at a club computer.
struct CustomerAccount {
    int number = 0;
    QString name;
    QString password;
};

// The club the day is played in, set up as its management would, through the database's own
// functions: computers at 127.0.0.2 and up, a tariff "Day" at one money unit a minute (so the
// small sums the desk sells end within the run), a short packet on sale from now, goods,
// accounts with money on them, and the settings that let the desk sell such small sums.
struct ClubSeed {
    static constexpr double kPricePerHour = 60;
    int computers = 100;
    int accounts = 8;
    // How long the packet on sale lasts from now, in minutes.
    int packetMinutes = 3;

    // Writes the club as the management login `boss`; returns the accounts.
    QVector<CustomerAccount> write(DbConnection& boss, quint32 seed) const;
    static QString tariffName() { return QStringLiteral("Day"); }
};

}  // namespace zk::clubday

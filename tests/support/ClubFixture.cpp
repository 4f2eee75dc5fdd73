/*
 * Writes a small club straight into the test database with superuser statements: the given number
 * of computers, then one tariff whose all-day variant, night variant and night packet keep their
 * ids for tests. The night variant and the packet share a single window. addAccount adds a
 * customer account and books its opening money both as a correction row and as the account's
 * balance, so the two agree.
 */
#include "support/ClubFixture.h"

#include "accounts/PasswordHash.h"
#include "accounts/zkaccounts.h"

namespace zk::test {

ClubFixture::ClubFixture(const TestDatabase& db, int computers, int vipEvery, Night night) {
    for (int i = 1; i <= computers; ++i) {
        // With vipEvery 3, computers 3, 6 and 9 are VIP; 0 makes none.
        const bool vip = vipEvery > 0 && i % vipEvery == 0;
        computerIds.append(
            db.admin(QStringLiteral("INSERT INTO computers (number, ipaddress, isvip) "
                                    "VALUES ($1, $2, $3) RETURNING id"),
                     {QString::number(i),
                      QStringLiteral("127.0.%1.%2").arg((i + 1) / 256).arg((i + 1) % 256),
                      vip ? QStringLiteral("1") : QStringLiteral("0")})
                .toInt());
    }
    tariffId =
        db.admin(QStringLiteral(
                     "INSERT INTO tarifs (name, roundtime, roundmoney) VALUES ('Day', 60, 0.1) "
                     "RETURNING id"))
            .toInt();
    // For AwayFromNow the night opens six hours after the database's current hour and lasts eight.
    // For example, at 14:30 it runs from 20:00 to 4:00, ending ten hours before now.
    const int nightFrom =
        night == Night::TenToSix
            ? 22
            : (db.admin(QStringLiteral("SELECT extract(hour FROM localtimestamp)")).toInt() + 6) %
                  24;
    const QString nightStart = QStringLiteral("%1:00").arg(nightFrom);
    const QString nightStop = QStringLiteral("%1:00").arg((nightFrom + 8) % 24);
    // The day variant, running from 00:00 to 00:00, covers the whole day at 60; the night variant
    // at 30 overlaps it in the night window.
    db.admin(QStringLiteral("INSERT INTO tarifsvariants (idtarifs, name, start, stop, cost) "
                            "VALUES ($1, 'day', '00:00', '00:00', 60), "
                            "($1, 'night', $2::time, $3::time, 30)"),
             {QString::number(tariffId), nightStart, nightStop});
    packetId =
        db.admin(QStringLiteral(
                     "INSERT INTO tarifsvariants (idtarifs, name, start, stop, cost, ispacket) "
                     "VALUES ($1, 'night packet', $2::time, $3::time, 100, 1) RETURNING id"),
                 {QString::number(tariffId), nightStart, nightStop})
            .toInt();
}

int ClubFixture::addAccount(const TestDatabase& db, const QString& name, const QString& password,
                            int money) {
    const QString id =
        db.admin(QStringLiteral("INSERT INTO accounts (name, password, isenabled, seccodes) "
                                "VALUES ($1, $2, true, $3) RETURNING id"),
                 {name, hashPassword(password), TAccountSystem::NewSecurityCodes()});
    // The opening row's operator is the lowest user id, and its balance equals the sum, as the
    // account's first entry.
    db.admin(QStringLiteral(
                 "INSERT INTO accountsmoney (idaccounts, summa, kind, balance, moment, operator) "
                 "SELECT $1::integer, $2::numeric, 'correction', $2::numeric, localtimestamp(0), "
                 "min(id) FROM users"),
             {id, QString::number(money)});
    // The account's own balance is set to the same money, so it matches the ledger row.
    db.admin(QStringLiteral("UPDATE accounts SET balance = $2::numeric WHERE id = $1::integer"),
             {id, QString::number(money)});
    return id.toInt();
}

}  // namespace zk::test

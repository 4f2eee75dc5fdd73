#include "ClubFixture.h"

namespace zk::test {

ClubFixture::ClubFixture(const TestDatabase& db, int computers, int vipEvery) {
    for (int i = 1; i <= computers; ++i) {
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
    db.admin(
        QStringLiteral("INSERT INTO tarifsvariants (idtarifs, name, start, stop, cost) VALUES "
                       "($1, 'day', '00:00', '00:00', 60), ($1, 'night', '22:00', '06:00', 30)"),
        {QString::number(tariffId)});
    packetId =
        db.admin(QStringLiteral(
                     "INSERT INTO tarifsvariants (idtarifs, name, start, stop, cost, ispacket) "
                     "VALUES ($1, 'night packet', '22:00', '06:00', 100, 1) RETURNING id"),
                 {QString::number(tariffId)})
            .toInt();
}

}  // namespace zk::test

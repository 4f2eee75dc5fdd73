#include "bench/ClubSeed.h"

#include "accounts/PasswordHash.h"
#include "accounts/zkaccounts.h"
#include "db/DbConnection.h"

#include <QRandomGenerator>

namespace zk::clubday {

namespace {

QByteArray number(double value) {
    return QByteArray::number(value, 'g', 15);
}

void store(DbConnection& boss, const char* key, const QByteArray& value) {
    // over whatever the key holds, as the seed sets the club up
    boss.query(QStringLiteral("SELECT \"RegistryInsert\"($1, $2, "
                              "coalesce((SELECT value FROM \"RegistrySelect\"($1)), $2))"),
               {QByteArray(key), value});
}

}  // namespace

QVector<CustomerAccount> ClubSeed::write(DbConnection& boss, quint32 seed) const {
    QRandomGenerator random(seed);
    for (int i = 1; i <= computers; ++i) {
        boss.query(QStringLiteral("SELECT \"ComputersAdd\"($1, $2, 0, 0)"),
                   {QByteArray::number(i),
                    QStringLiteral("127.0.%1.%2").arg((i + 1) / 256).arg((i + 1) % 256).toUtf8()});
    }
    boss.query(QStringLiteral("SELECT \"TarifsAdd\"($1, 0, 0, 60, 0.1)"), {tariffName().toUtf8()});
    const QByteArray tariff =
        boss.query(QStringLiteral("SELECT id FROM \"TarifsSelect\"() WHERE name = $1"),
                   {tariffName().toUtf8()})
            .text(0, QStringLiteral("id"))
            .toUtf8();
    boss.query(QStringLiteral("SELECT \"TarifsVariantsAdd\"($1, 'all day', '2000-01-01 00:00', "
                              "'2000-01-01 00:00', $2, '1234567', 0, '')"),
               {tariff, number(kPricePerHour)});
    // The packet's window starts this minute, so that it is on sale at once and its sessions end
    // within the run, whatever the hour.
    boss.query(
        QStringLiteral(
            "SELECT \"TarifsVariantsAdd\"($1, 'short', date_trunc('minute', localtimestamp), "
            "date_trunc('minute', localtimestamp) + make_interval(mins => $2::integer), 4, "
            "'1234567', 1, '')"),
        {tariff, QByteArray::number(packetMinutes)});
    for (const auto& [name, price] : {std::pair{"Tea", 1.5}, {"Crisps", 2.25}, {"Water", 0.9}}) {
        boss.query(QStringLiteral("SELECT \"ServicesBaseAdd\"($1, $2)"),
                   {QByteArray(name), number(price)});
    }
    QVector<CustomerAccount> made;
    for (int i = 1; i <= accounts; ++i) {
        CustomerAccount account;
        account.name = QStringLiteral("guest%1").arg(i);
        account.password = QString::number(random.bounded(100000, 999999));
        account.number = boss.query(QStringLiteral("SELECT id FROM \"AccountsNew\"($1)"),
                                    {TAccountSystem::NewSecurityCodes().toUtf8()})
                             .text(0, QStringLiteral("id"))
                             .toInt();
        boss.query(QStringLiteral("SELECT \"AccountsUpdate\"($1, $2, $3, '', '', 1, 0, 0, 0, 0, "
                                  "(SELECT version FROM \"AccountsSelect\"($1)))"),
                   {QByteArray::number(account.number), account.name.toUtf8(),
                    hashPassword(account.password).toUtf8()});
        boss.query(QStringLiteral("SELECT \"AccountsCorrection\"($1, $2, 'opening balance')"),
                   {QByteArray::number(account.number), number(random.bounded(5, 30))});
        made << account;
    }
    // Sums of one to three are what this club sells; the default limits would refuse them.
    store(boss, "StartMoneyMinimum", "1");
    store(boss, "AddMoneyMinimum", "1");
    // A guest who pays afterwards is trusted for five minutes, so such sessions end in the run.
    store(boss, "MaximumTrustPostPay", "5");
    store(boss, "AccountSystem\\bEnabled", "1");
    store(boss, "AccountSystem\\minAddedSumma", "1");
    store(boss, "printers\\active", "1");
    store(boss, "printers\\DefaultPrinter", "0.5");
    // Desk and database share one clock here; a restarted desk may still book a moment it read
    // just before it died.
    store(boss, "MomentToleranceMinutes", "1");
    return made;
}

}  // namespace zk::clubday

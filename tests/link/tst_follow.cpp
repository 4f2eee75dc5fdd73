// The desk follows what the office changes while it runs: the database announces each change, the
// desk reads that part anew within moments, a running session keeps the price it was sold at, and
// the club computers hear of changed client options at once. Against a real club database, with
// simulated club computers on loopback.
#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "gateway/ChangeListener.h"
#include "link/ClientLink.h"
#include "support/ClubFixture.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"
#include "zkclientsim/ClientSimulator.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zk;
using namespace zk::test;

namespace {

constexpr int kWaitMs = 10000;

struct FollowingClub : TestServer {
    TestDatabase db;
    ClubFixture fixture{db, 2};
    SimulatorSettings simSettings;
    std::unique_ptr<ClientSimulator> sim;
    QSignalSpy followed{&core().changeFollower(), &ChangeFollower::followed};

    FollowingClub() {
        db.admin(QStringLiteral("INSERT INTO servicesbase (name, price) VALUES ('Coffee', 2.5)"));
        simSettings = pairWithFreePorts(core().registry(), 2);
        logOn(db, QStringLiteral("t_staff"));
        sim = std::make_unique<ClientSimulator>(simSettings);
    }

    // Waits until the parts were read anew after a change; true when they were.
    bool waitFollowed(const QString& part) {
        do {
            for (const QList<QVariant>& call : std::as_const(followed)) {
                const auto parts = call.first().value<QSet<QString>>();
                if (parts.contains(part) || parts.contains(ChangeFollower::kEverything)) {
                    followed.clear();
                    return true;
                }
            }
        } while (followed.wait(kWaitMs));
        return false;
    }

    TComputer& computer(int number) { return club().computers().at(number - 1); }

    double coffeePrice() {
        for (const TGoods& goods : core().sideline().items()) {
            if (goods.name == u"Coffee") {
                return goods.price;
            }
        }
        return -1;
    }

    double dayCost() {
        const TariffTable& tariffs = club().tariffs();
        return tariffs.at(tariffs.indexOfId(fixture.tariffId)).variants.first().cost;
    }
};

}  // namespace

class TestFollow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void init() { ZK_REQUIRE_DATABASE(); }
    void officeChangesReachTheDeskAndItsComputers();
    void aLostListenerReadsEverythingAgain();
    void nothingIsReadWhileACommandRuns();
    void nothingIsReadUnderAnOpenDialog();
};

void TestFollow::officeChangesReachTheDeskAndItsComputers() {
    FollowingClub c;
    QVERIFY(c.sim->start());
    TSession s;
    s.idComp = c.computer(1).id;
    s.idTarif = c.fixture.tariffId;
    s.payed = s.summa = 30;
    s.start = s.started = c.core().gateway().ServerNow().wholeSecond();
    c.club().SessionFill(s, false);
    c.club().StartSession(s);
    c.club().ReloadSessions();
    const TDateTime soldStop = c.computer(1).session->stop;
    const double soldCost = c.dayCost();

    // Goods: the dialog's catalogue shows the office's price.
    c.db.admin(QStringLiteral("UPDATE servicesbase SET price = 3.5 WHERE name = 'Coffee'"));
    QVERIFY(c.waitFollowed(QStringLiteral("goods")));
    QCOMPARE(c.coffeePrice(), 3.5);

    // Tariffs: a new price for new sessions; the running one keeps the price it was sold at.
    c.db.admin(QStringLiteral("UPDATE tarifsvariants SET cost = cost * 2 WHERE idtarifs = $1"),
               {QString::number(c.fixture.tariffId)});
    QVERIFY(c.waitFollowed(QStringLiteral("tariffs")));
    QCOMPARE(c.dayCost(), 2 * soldCost);
    QVERIFY(c.computer(1).session);
    QCOMPARE(c.club().sessionTariff(*c.computer(1).session).variants.first().cost, soldCost);
    QCOMPARE(c.computer(1).session->stop, soldStop);

    // Client options: every club computer hears of them at once.
    c.sim->clearReceived();
    c.db.admin(
        QStringLiteral("INSERT INTO registry (key, value) VALUES "
                       "('ZK3Client_nAuthorizationSeconds', '50') ON CONFLICT (key) "
                       "DO UPDATE SET value = excluded.value"));
    QVERIFY(c.waitFollowed(QStringLiteral("options")));
    QTRY_VERIFY_WITH_TIMEOUT(
        c.sim->receivedBy(1).contains(QStringLiteral("v01.opt.nauthorizesecs=50")), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        c.sim->receivedBy(2).contains(QStringLiteral("v01.opt.nauthorizesecs=50")), kWaitMs);

    // Computers: a new one joins the list; the busy one keeps its session and its link.
    c.computer(1).missedAnswers = 2;
    c.db.admin(QStringLiteral("INSERT INTO computers (number, ipaddress) VALUES (3, '127.0.0.4')"));
    QVERIFY(c.waitFollowed(QStringLiteral("computers")));
    QCOMPARE(c.club().computers().count(), 3);
    QVERIFY(c.computer(1).busy);
    QCOMPARE(c.computer(1).session->idSessions, s.idSessions);
    QCOMPARE(c.computer(1).missedAnswers, 2);

    // Accounts: one opened at the office is known at the desk.
    const int number =
        ClubFixture::addAccount(c.db, QStringLiteral("office"), QStringLiteral("pw"), 10);
    QVERIFY(c.waitFollowed(QStringLiteral("accounts")));
    QVERIFY(c.server().accounts().IndexOfNumber(number) >= 0);
}

void TestFollow::aLostListenerReadsEverythingAgain() {
    FollowingClub c;
    QTRY_COMPARE_WITH_TIMEOUT(
        c.db.admin(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                  "current_database() AND query = 'LISTEN zk_changes'")),
        QStringLiteral("1"), kWaitMs);
    c.followed.clear();
    c.db.admin(
        QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                       "current_database() AND query = 'LISTEN zk_changes'"));
    // Whatever changed while no one listened is read with everything else.
    QVERIFY(c.waitFollowed(ChangeFollower::kEverything));
    c.db.admin(QStringLiteral("UPDATE servicesbase SET price = 4 WHERE name = 'Coffee'"));
    QVERIFY(c.waitFollowed(QStringLiteral("goods")));
    QCOMPARE(c.coffeePrice(), 4.0);
}

void TestFollow::nothingIsReadWhileACommandRuns() {
    ChangeListener listener;
    bool commandRuns = true;
    int asked = 0;
    QList<QSet<QString>> reads;
    ChangeFollower follower(
        listener,
        [&] {
            ++asked;
            return !commandRuns;
        },
        [&](const QSet<QString>& parts) { reads.append(parts); });
    Q_EMIT listener.changed({QStringLiteral("goods"), QStringLiteral("tariffs")});
    Q_EMIT listener.changed({QStringLiteral("goods")});
    QTRY_VERIFY_WITH_TIMEOUT(asked >= 2, kWaitMs);
    QVERIFY(reads.isEmpty());
    commandRuns = false;
    QTRY_COMPARE_WITH_TIMEOUT(reads.size(), 1, kWaitMs);
    QCOMPARE(reads.first(), (QSet<QString>{QStringLiteral("goods"), QStringLiteral("tariffs")}));

    // A log-off forgets what was announced and not read.
    commandRuns = true;
    Q_EMIT listener.missedChanges();
    follower.forget();
    commandRuns = false;
    Q_EMIT listener.changed({QStringLiteral("rights")});
    QTRY_COMPARE_WITH_TIMEOUT(reads.size(), 2, kWaitMs);
    QCOMPARE(reads.last(), QSet<QString>{QStringLiteral("rights")});
}

void TestFollow::nothingIsReadUnderAnOpenDialog() {
    FollowingClub c;
    // A dialog holds on to the rows it shows (the amount dialog to its account, say): the desk
    // reads nothing anew until it is closed, whichever window opened it.
    c.followed.clear();
    c.ui.dialogShown = true;
    c.db.admin(QStringLiteral("UPDATE servicesbase SET price = 4 WHERE name = 'Coffee'"));
    const int askedBefore = c.ui.dialogAsked;
    QTRY_VERIFY_WITH_TIMEOUT(c.ui.dialogAsked >= askedBefore + 2, kWaitMs);
    QVERIFY(c.followed.isEmpty());
    QCOMPARE(c.coffeePrice(), 2.5);
    c.ui.dialogShown = false;
    QVERIFY(c.waitFollowed(QStringLiteral("goods")));
    QCOMPARE(c.coffeePrice(), 4.0);
}

QTEST_MAIN(TestFollow)
#include "tst_follow.moc"

// The desk's side of the signed link, over real UDP on loopback against a real club database:
// with a club key, the computers marked on the computers page and the gateway get sealed
// datagrams and nobody else ever sees a seal; a marked computer's answers count only when sealed
// and fresh, and the operator hears of the others. Without a key nothing changes.
#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "link/ClientLink.h"
#include "protocol/LinkSeal.h"
#include "protocol/ServerSealCheck.h"
#include "support/ClubFixture.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"
#include "zkclientsim/ClientSimulator.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

using namespace zk;
using namespace zk::test;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kKeyText = "MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=";

// Two computers: 1 (127.0.0.2) marked and holding the key, 2 (127.0.0.3) a client of the
// original protocol. The stand-in gateway host is 127.0.0.1, the server's own address.
struct SignedClub : TestServer {
    TestDatabase db;
    ClubFixture fixture{db, 2};
    SimulatorSettings ports;
    std::unique_ptr<ClientSimulator> sim;
    QUdpSocket gateway;
    QUdpSocket forger;  // sends from computer 1's address
    const LinkKey club = *LinkKey::fromBase64(kKeyText);

    explicit SignedClub(bool withKey) {
        if (withKey) {
            db.admin(u"INSERT INTO linkkey (key) VALUES (decode($1, 'base64'))"_s,
                     {QString::fromLatin1(kKeyText)});
        }
        db.admin(u"UPDATE computers SET signedlink = 1 WHERE ipaddress = '127.0.0.2'"_s);
        gateway.bind(QHostAddress::LocalHost, 0);
        forger.bind(QHostAddress(u"127.0.0.2"_s), 0);
        ports = pairWithFreePorts(core().registry(), 2, gateway.localPort());
        logOn(db, u"t_staff"_s);
        sim = std::make_unique<ClientSimulator>(ports);
        if (withKey) {
            sim->giveKey(1, club);
        }
    }

    TComputer& computer(int n) { return TestServer::club().computers().at(n - 1); }
    QList<QByteArray> gatewayDatagrams(int count) {
        QList<QByteArray> got;
        // The caller checks how many came.
        (void)QTest::qWaitFor(
            [&] {
                while (gateway.hasPendingDatagrams()) {
                    got << gateway.receiveDatagram().data();
                }
                return got.size() >= count;
            },
            10000);
        return got;
    }
    // The start this desk signs under, read off a sealed datagram of its own.
    quint64 start() {
        link().NotifyClients();
        const QList<QByteArray> got = gatewayDatagrams(1);
        const std::optional<SealedDatagram> sealed =
            got.isEmpty() ? std::nullopt : splitSeal(got.first());
        return sealed ? sealed->stamp.start : 0;
    }
    void forge(const QByteArray& datagram) {
        forger.writeDatagram(datagram, QHostAddress::LocalHost, ports.serverPort);
    }
    QByteArray answer(const QByteArray& text, quint64 start, quint64 counter) {
        return sealDatagram(text, club.forStart(start), {start, counter}, LinkDirection::FromPeer,
                            u"127.0.0.2"_s);
    }
    // Waits until the server has read everything sent so far: computer 2's answer comes last.
    bool settled() {
        const qsizetype seen = events.size();
        sim->send(2, u"RetInfo=settled"_s);
        return QTest::qWaitFor([&] { return events.mid(seen).filter(u"> settled"_s).size() == 1; },
                               10000);
    }
};

}  // namespace

class TestSignedLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void init() { ZK_REQUIRE_DATABASE(); }
    void onlyMarkedComputersAndTheGatewayGetSeals();
    void markedComputersAnswerOnlySealedAndFresh();
    void withoutAKeyNothingChanges();
};

void TestSignedLink::onlyMarkedComputersAndTheGatewayGetSeals() {
    SignedClub c(true);
    QVERIFY(c.link().signing());
    QVERIFY(c.sim->start());
    // The keyed computer holds its "restarting" back until the first sealed datagram, which
    // tells it the server's start; the answer to it then brings its options.
    c.link().NotifyClients();
    QTRY_VERIFY(c.sim->receivedBy(1).contains(u"v01.getextendedinfo"_s));
    QTRY_VERIFY(c.computer(1).extendedInfo[0] == u"Linux 6.1 (simulated)"_s);
    QTRY_VERIFY(c.computer(2).extendedInfo[0] == u"Linux 6.1 (simulated)"_s);
    QVERIFY(c.sim->receivedBy(1).contains(u"v01.ping=1"_s));  // taken, so its seal held
    for (const QString& m : c.sim->receivedBy(2)) {
        QVERIFY2(!m.contains(u"zksig"_s), qPrintable(m));
    }
    QCOMPARE(c.link().unsignedAnswers(), 0);

    // The gateway's messages are sealed for the gateway's address.
    ServerSealCheck gate(c.club);
    c.gatewayDatagrams(2);
    c.link().NotifyClients();
    const QList<QByteArray> got = c.gatewayDatagrams(2);
    QCOMPARE(got.size(), 2);
    for (const QByteArray& datagram : got) {
        const ServerSealCheck::Result r = gate.take(datagram, QHostAddress::LocalHost);
        QCOMPARE(r.verdict, ServerSealCheck::Verdict::Taken);
        QVERIFY(r.text.startsWith("inet_block=127.0.0."));
    }
}

void TestSignedLink::markedComputersAnswerOnlySealedAndFresh() {
    SignedClub c(true);
    QVERIFY(c.sim->start());
    const quint64 start = c.start();
    QVERIFY(start > 0);
    // The simulated computer has had its say; from here on only the forger speaks for it.
    QTRY_VERIFY(c.computer(1).extendedInfo[0] == u"Linux 6.1 (simulated)"_s);
    c.sim->setSilent(1, true);
    c.events.clear();
    const auto said = [&](const char* text) {
        return c.events.filter(u"> "_s + QLatin1String(text)).size();
    };

    c.forge("v01.RetInfo=unsigned");
    c.forge(c.answer("v01.RetInfo=earlier start", start - 1, 1u << 30));
    c.forge(sealDatagram("v01.RetInfo=another key", LinkKey().forStart(start), {start, 1u << 30},
                         LinkDirection::FromPeer, u"127.0.0.2"_s));
    c.forge(sealDatagram("v01.RetInfo=for computer 2", c.club.forStart(start), {start, 1u << 30},
                         LinkDirection::FromPeer, u"127.0.0.3"_s));
    c.forge(c.answer("v01.RetInfo=valid", start, 1ull << 40));
    QVERIFY(c.settled());
    c.forge(c.answer("v01.RetInfo=valid", start, 1ull << 40));             // replayed
    c.forge(c.answer("v01.RetInfo=older", start, (1ull << 40) - 1));       // re-ordered
    c.forge(c.answer("v01.RetInfo=valid", start, 1ull << 40).chopped(2));  // truncated
    QVERIFY(c.settled());
    QCOMPARE(said("valid"), 1);
    QCOMPARE(said("unsigned") + said("earlier start") + said("another key") +
                 said("for computer 2") + said("older"),
             0);
    QCOMPARE(c.link().unsignedAnswers(), 7);
    // One notice for the operator, not one per datagram.
    QCOMPARE(c.events.filter(Translate(u"ClientUnsigned"_s)).size(), 1);
}

void TestSignedLink::withoutAKeyNothingChanges() {
    SignedClub c(false);
    QVERIFY(!c.link().signing());
    QVERIFY(c.sim->start());
    c.link().NotifyClients();
    QTRY_VERIFY(c.computer(1).extendedInfo[0] == u"Linux 6.1 (simulated)"_s);
    for (int n = 1; n <= 2; ++n) {
        for (const QString& m : c.sim->receivedBy(n)) {
            QVERIFY2(!m.contains(u"zksig"_s), qPrintable(m));
        }
    }
    for (const QByteArray& datagram : c.gatewayDatagrams(2)) {
        QVERIFY2(!datagram.contains("zksig"), datagram.constData());
    }
    c.events.clear();
    c.forge("v01.RetInfo=unsigned");
    QVERIFY(c.settled());
    QCOMPARE(c.events.filter(u"> unsigned"_s).size(), 1);
    QCOMPARE(c.link().unsignedAnswers(), 0);
}

QTEST_GUILESS_MAIN(TestSignedLink)
#include "tst_signedlink.moc"

// Traffic control inside the whole server against a club database: what the relay counts for an
// internet session lands on the session and in its cost; other computers are refused; a stop
// cuts the connection and forgets what was not yet charged.
#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "support/ClubFixture.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"

#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace zk;
using namespace zk::test;
using namespace Qt::StringLiterals;

namespace {

// A port below the system's range for outgoing connections: a port handed out there may be
// taken by another test's connection (the database's, for one) before the relay listens on it.
quint16 freePort() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto candidate = quint16(20000 + QRandomGenerator::global()->bounded(12000));
        QTcpServer probe;
        if (probe.listen(QHostAddress::Any, candidate)) {
            return candidate;
        }
    }
    qFatal("no free port");
}

// The outside: sends what the test says down the last connection it accepted.
struct Outside {
    QTcpServer server;
    QTcpSocket* last = nullptr;
    int accepted = 0;
    Outside() {
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                last = s;
                ++accepted;
            }
        });
    }
};

struct Computer {
    QTcpSocket socket;
    qint64 received = 0;
    Computer(const QString& address, quint16 port) {
        socket.bind(QHostAddress(address), 0);
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket,
                         [this] { received += socket.readAll().size(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool cut() const { return socket.state() == QAbstractSocket::UnconnectedState; }
};

struct Club {
    TestDatabase db;
    ClubFixture fixture{db, 2};
    int officeId = 0;
    Outside outside;
    quint16 port = freePort();
    QTcpServer occupied;

    Club() {
        db.allowAnyMoment();
        db.admin(u"UPDATE tarifs SET internet = 1 WHERE id = $1::integer"_s,
                 {QString::number(fixture.tariffId)});
        officeId = db.admin(
                         u"INSERT INTO tarifs (name, roundtime, roundmoney) "
                         "VALUES ('Office', 60, 0.1) RETURNING id"_s)
                       .toInt();
        db.admin(
            u"INSERT INTO tarifsvariants (idtarifs, name, start, stop, cost) "
            "VALUES ($1::integer, 'day', '00:00', '00:00', 60)"_s,
            {QString::number(officeId)});
        QVERIFY(occupied.listen(QHostAddress::Any, 0));
        for (quint16 listen : {occupied.serverPort(), port}) {
            db.admin(
                u"INSERT INTO mappings (listenport, mappedip, mappedport) "
                "VALUES ($1::integer, '127.0.0.1', $2::integer)"_s,
                {QString::number(listen), QString::number(outside.server.serverPort())});
        }
        db.store(u"ActivateTrafficControl"_s, u"1"_s);
        db.store(u"TrafficByteInMB"_s, u"1000000"_s);
        db.store(u"TrafficCost"_s, u"2"_s);
    }
};

struct Desk : TestServer {
    Desk(const TestDatabase& db) {
        logOn(db, u"t_staff"_s);
        if (!ui.errors.isEmpty()) {
            qFatal("%s", qPrintable(ui.errors.join(u'\n')));
        }
    }
    TComputer& computer(int number) { return club().computers().at(number - 1); }
    void start(int number, int tariffId) {
        TSession s;
        s.idComp = computer(number).id;
        s.idTarif = tariffId;
        s.payed = s.summa = 100;
        s.start = s.started = core().gateway().ServerNow() - TDateTime::kMinute;
        s.stop = s.start + 60 * TDateTime::kMinute;
        club().SessionFill(s, computer(number).vip);
        QVERIFY(core().guarded([&] { club().StartSession(s); }));
    }
};

}  // namespace

class TestTrafficDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void init() { ZK_REQUIRE_DATABASE(); }

    void internetSessionIsChargedForWhatItReceived() {
        Club c;
        Desk d(c.db);
        QVERIFY(d.server().traffic().proxy());
        QCOMPARE(d.events.filter(Translate("TrafficMappingFailed")).size(), 1);
        QCOMPARE(d.events.filter(Translate("TrafficControlOn") + u" [1/2]"_s).size(), 1);
        d.start(1, c.fixture.tariffId);
        d.start(2, c.officeId);
        d.club().ReloadSessions();

        Computer office(u"127.0.0.3"_s, c.port);
        QTRY_VERIFY(office.cut());
        QCOMPARE(c.outside.accepted, 0);

        Computer pc(u"127.0.0.2"_s, c.port);
        QTRY_COMPARE(c.outside.accepted, 1);
        c.outside.last->write(QByteArray(3000000, 'x'));
        QTRY_COMPARE_WITH_TIMEOUT(pc.received, 3000000, 30000);
        d.club().ReloadSessions();
        QCOMPARE(d.computer(1).session->traffic, 3000000u);
        QCOMPARE(d.club().money(d.computer(1)).trafficCost, 6.0);
        QCOMPARE(d.computer(2).session->traffic, 0u);
        const QString session = QString::number(d.computer(1).session->idSessions);
        const QString savedTraffic = u"SELECT traffic FROM sessions WHERE id = $1::integer"_s;
        QCOMPARE(c.db.admin(savedTraffic, {session}), u"3000000"_s);

        // bytes after the last tick are not charged once the desk stops the session
        c.outside.last->write(QByteArray(1000, 'y'));
        QTRY_COMPARE(pc.received, 3001000);
        d.server().commands().stop(d.computer(1));
        c.outside.last->write(QByteArray(10, 'z'));
        QTRY_VERIFY(pc.cut());
        QCOMPARE(pc.received, 3001000);
        QCOMPARE(d.server().traffic().proxy()->TakeTraffic(u"127.0.0.2"_s), quint64(0));
        QCOMPARE(c.db.admin(savedTraffic, {session}), u"3000000"_s);
    }

    void moveCutsTheOldComputerAndKeepsItsBytes() {
        Club c;
        Desk d(c.db);
        d.start(1, c.fixture.tariffId);
        d.club().ReloadSessions();
        Computer pc(u"127.0.0.2"_s, c.port);
        QTRY_COMPARE(c.outside.accepted, 1);
        c.outside.last->write(QByteArray(2000, 'x'));
        QTRY_COMPARE(pc.received, 2000);
        const QString session = QString::number(d.computer(1).session->idSessions);

        // The session goes to computer 2: what computer 1 received until then is the session's,
        // and computer 1 is off the internet at once.
        d.server().commands().move(d.computer(1).id, d.computer(2).id);
        // the database dates the move by its own clock, which may run ahead of the desk's
        d.clock.set(d.clock.localNow() + TDateTime::kMinute);
        d.club().ReloadSessions();
        QVERIFY(!d.computer(1).busy);
        QCOMPARE(c.db.admin(u"SELECT traffic FROM sessions WHERE id = $1::integer"_s, {session}),
                 u"2000"_s);
        c.outside.last->write(QByteArray(10, 'z'));
        QTRY_VERIFY(pc.cut());
        QCOMPARE(pc.received, 2000);
        Computer again(u"127.0.0.2"_s, c.port);
        QTRY_VERIFY(again.cut());
        QCOMPARE(c.outside.accepted, 1);
        d.club().ReloadSessions();
        QCOMPARE(d.computer(2).session->traffic, 2000u);
        QCOMPARE(d.server().traffic().proxy()->TakeTraffic(u"127.0.0.2"_s), quint64(0));
    }

    void switchedOffOpensNoPort() {
        Club c;
        c.db.store(u"ActivateTrafficControl"_s, u"0"_s);
        Desk d(c.db);
        QVERIFY(!d.server().traffic().proxy());
        Computer pc(u"127.0.0.2"_s, c.port);
        QTRY_VERIFY(pc.cut());
        QCOMPARE(c.outside.accepted, 0);
    }
};

QTEST_GUILESS_MAIN(TestTrafficDb)
#include "tst_traffic_db.moc"

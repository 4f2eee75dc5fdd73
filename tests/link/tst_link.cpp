// The server and simulated club computers talking over real UDP on loopback, against a real
// club database.
#include "club/TClub.h"
#include "commands/SessionCommands.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "link/ClientLink.h"
#include "link/DatagramLimits.h"
#include "protocol/Wire.h"
#include "protocol/ZKProtocol.h"
#include "support/Barriers.h"
#include "support/ClubFixture.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"
#include "tariffs/TariffEngine.h"
#include "zkclientsim/ClientSimulator.h"

#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

using namespace zk;
using namespace zk::test;

namespace {

// Lets expected message lists be written as brace lists of plain literals, reading each byte as
// Latin-1.
QStringList strings(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* t : texts) {
        list << QLatin1String(t);
    }
    return list;
}

// A logged-on operator's server, the simulated computers and a stand-in gateway host.
struct LinkedClub : TestServer {
    TestDatabase db;
    // Built in the constructor with the computer count it is given, before any tariff rows are
    // added.
    ClubFixture fixture;
    // Holds the id the database returned for the internet tariff; stays 0 only until the
    // constructor has run.
    int netTariffId = 0;
    // The references are bound when the object is built; each one names the same part of the base
    // server that the base accessors return.
    ZKServerCore& core = TestServer::core();
    TClub& club = TestServer::club();
    ClientLink& link = TestServer::link();
    SimulatorSettings simSettings;
    std::unique_ptr<ClientSimulator> sim;
    // Every gateway message the server sends is read back from this socket, because its port is
    // the gateway port handed to pairWithFreePorts.
    QUdpSocket gateway;

    // The order matters: the tariff rows exist before logOn, and the gateway socket is bound
    // before its port is passed on, so the server is paired with a port that is already listening.
    explicit LinkedClub(int computers = 6) : fixture(db, computers) {
        // RETURNING id hands back the new tariff's id as text, which toInt turns into the number
        // used by start().
        netTariffId =
            db.admin(QStringLiteral(
                         "INSERT INTO tarifs (name, internet) VALUES ('Net', 1) RETURNING id"))
                .toInt();
        // Gives the internet tariff one variant, 'all day' at 60, with $1 bound to the id just
        // returned.
        db.admin(
            QStringLiteral(
                "INSERT INTO tarifsvariants (idtarifs, name, cost) VALUES ($1, 'all day', 60)"),
            {QString::number(netTariffId)});
        // Port 0 lets the system choose a free port, which localPort() then reports.
        gateway.bind(QHostAddress::LocalHost, 0);
        simSettings = pairWithFreePorts(core.registry(), computers, gateway.localPort());
        logOn(db, QStringLiteral("t_staff"));
        sim = std::make_unique<ClientSimulator>(simSettings);
    }

    bool startSimulator() { return sim->start(); }
    // Computers are numbered from 1 but stored from 0: computer(1) is at(0), computer(6) is at(5).
    TComputer& computer(int number) { return club.computers().at(number - 1); }
    TDateTime now() { return core.gateway().ServerNow(); }
    // Moves the test clock by the gap between t and the server's current time: if the server reads
    // 10:00 and t is 10:05, the clock is moved five minutes on.
    void setServerNow(TDateTime t) { clock.set(clock.localNow() + (t - now())); }

    // Opens a session that is already paid for; the hour-long stop is only the value the session
    // has before SessionFill, and the test with 30 of money treats the result as half an hour.
    void start(int number, int tariffId, double money, int whole = 0) {
        TSession s;
        s.idComp = computer(number).id;
        s.idTarif = tariffId;
        s.whole = whole;
        s.payed = s.summa = money;
        s.start = s.started = now();
        s.stop = s.start + 60 * TDateTime::kMinute;
        club.SessionFill(s, false);
        club.StartSession(s);
    }

    // Matches the computer by the address the server holds for it, so the check covers what the
    // server actually sent there.
    void serverSentAllTo(int number) {
        QVERIFY(test::serverSentAllTo(link, *sim, number, computer(number).ip));
    }
    void serverTookAllFrom(int number) { QVERIFY(test::serverTookAllFrom(*sim, events, number)); }

    // Leaves out the barrier lines that the support checks add, so counts compare only real
    // events: 10 events with 3 barrier lines give 7.
    qsizetype eventsBesideBarriers() const {
        return events.size() - events.filter(QStringLiteral(" > barrier")).size();
    }

    // Drains every datagram waiting on the gateway socket; the loop stops at once if none is
    // pending.
    QStringList gatewayMessages() {
        QStringList messages;
        while (gateway.hasPendingDatagrams()) {
            messages << QString::fromLatin1(gateway.receiveDatagram().data());
        }
        return messages;
    }
};

}  // namespace

class TestLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    // Runs before each test, so each test needs the club database to be reachable.
    void init() { ZK_REQUIRE_DATABASE(); }
    void restartingGetsOptionsAndIsAskedForItsInfo();
    void notifySendsEachStateItsMessages();
    void onlyOurOwnClientsHearWhatIsLeft();
    void silentComputerIsMarkedAndWelcomedBack();
    void repliesUpdateTheComputer();
    void floodIsCutAtTheComputersLimits();
    void strangersAndGarbageChangeNothing();
    void fiveMinuteWarningAndSounds();
    void fiveMinuteWarningWhereverTheTickFalls();
    void fiveMinuteWarningForASessionFirstSeenLate();
    void afterLogOffNothingIsSentOrHeard();
};

void TestLink::restartingGetsOptionsAndIsAskedForItsInfo() {
    LinkedClub c(3);
    QVERIFY(c.link.endpointOpen());
    QVERIFY(c.startSimulator());
    // Waits for the simulator's reply to getextendedinfo, which also shows the greeting exchange
    // has finished.
    QTRY_COMPARE(c.computer(2).extendedInfo[0], QStringLiteral("Linux 6.1 (simulated)"));
    QCOMPARE(c.computer(2).extendedInfo[3], QStringLiteral("D: 402 GB free"));
    const QStringList got = c.sim->receivedBy(1);
    const QStringList keys =
        strings({"opt.dosessionwithoutserver=1", "opt.scompnumber=1",
                 "opt.scompstopmessage=", "opt.scompfreemessage=", "opt.sdefaultblock=kmt",
                 "opt.sautoblock=0", "opt.nautoblockminuts=10", "opt.susesounds=1",
                 "opt.stimestop=0", "opt.timestop=00:00:00", "opt.allowcardssupport=0",
                 "opt.sautorestartwhenstop=0", "opt.nautorestartwhenstopsec=60",
                 "opt.nauthorizesecs=45", "opt.nauthorizednotordersecs=60", "getextendedinfo"});
    // Comparing the size first means an extra or missing message fails the test, not just a wrong
    // one.
    QCOMPARE(got.size(), keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        // Only the beginning is compared: keys ending in '=' leave their value open, while the
        // others also fix it, e.g. opt.nauthorizesecs=45.
        QVERIFY2(got[i].startsWith(QStringLiteral("v01.") + keys[i]), qPrintable(got[i]));
    }
}

void TestLink::notifySendsEachStateItsMessages() {
    LinkedClub c(6);
    QVERIFY(c.startSimulator());
    // Waits for the last computer's greeting, so that clearReceived below does not leave greeting
    // traffic mixed in with the notify messages.
    QTRY_VERIFY(c.sim->receivedBy(6).contains(QStringLiteral("v01.getextendedinfo")));
    c.start(2, c.fixture.tariffId, 30);
    c.start(3, c.netTariffId, 30);
    // A session with no tariff and no money lasting one minute; computer 4 is the only one whose
    // gateway address is unblocked.
    TSession repair;
    repair.idComp = c.computer(4).id;
    repair.start = repair.started = c.now();
    repair.stop = c.now() + TDateTime::kMinute;
    c.club.StartSession(repair);
    c.club.ReloadSessions();
    // Computer 5 shows the logon screen and is not busy; it is the computer that gets three
    // messages, not four.
    c.computer(5).auth.state = kAuthAllowed;
    c.sim->clearReceived();
    c.link.NotifyClients();

    // Keeps only what comes before '=' in each message, so the order of message kinds can be
    // compared without their values.
    const auto tail = [&](int number) {
        QStringList got = c.sim->receivedBy(number);
        for (QString& m : got) {
            m = m.section(u'=', 0, 0);
        }
        return got;
    };
    QTRY_COMPARE(c.sim->receivedBy(6).size(), 4);
    QTRY_COMPARE(tail(1), strings({"v01.ping", "v01.info", "v01.infofull", "v01.blocked"}));
    QCOMPARE(c.sim->receivedBy(1).last(), QStringLiteral("v01.blocked=kmt"));
    QCOMPARE(c.sim->receivedBy(2).first(), QStringLiteral("v01.ping=1"));
    QCOMPARE(c.sim->receivedBy(2).last(), QStringLiteral("v01.blocked"));
    QVERIFY(c.sim->receivedBy(2)[2].contains(Translate(QStringLiteral("frmCompStop5"))));
    QCOMPARE(c.sim->receivedBy(3).first(), QStringLiteral("v01.ping=0"));
    QCOMPARE(c.sim->receivedBy(5).size(), 3);  // logon screen open: no "blocked="
    // pendingDatagramSize() is -1 while nothing is waiting, so this waits for the first gateway
    // datagram.
    QTRY_COMPARE(c.gateway.pendingDatagramSize() >= 0, true);
    QStringList gateway;
    // Gateway datagrams arrive over time, so messages are collected across retries until all six
    // are in.
    QTRY_VERIFY((gateway += c.gatewayMessages()).size() == 6);
    QCOMPARE(gateway,
             strings({"inet_block=127.0.0.2", "inet_block=127.0.0.3", "inet_unblock=127.0.0.4",
                      "inet_block=127.0.0.5", "inet_block=127.0.0.6", "inet_block=127.0.0.7"}));

    // The bill a busy computer holds stays with it after the session.
    const QString bill = c.sim->receivedBy(2)[2];
    // The bill spans several lines joined by CRLF inside the one message.
    QVERIFY(bill.contains(QStringLiteral("\r\n")));
}

void TestLink::onlyOurOwnClientsHearWhatIsLeft() {
    LinkedClub c(4);
    QVERIFY(c.startSimulator());
    QTRY_VERIFY(c.sim->receivedBy(4).contains(QStringLiteral("v01.getextendedinfo")));
    // Computers 1, 2 and 4 run our own client; 3 a client of the original protocol.
    for (int number : {1, 2, 4}) {
        // Computer 3 keeps signedLink false, so it expects no session message at all.
        c.computer(number).signedLink = true;
    }
    TSession postpaid;
    postpaid.idComp = c.computer(1).id;
    postpaid.idTarif = c.fixture.tariffId;
    postpaid.postpay = 1;
    postpaid.start = postpaid.started = c.now();
    postpaid.stop = c.now() + 90 * TDateTime::kMinute;
    // The postpaid session is started without SessionFill, so its 90-minute stop is kept as it was
    // set.
    c.club.StartSession(postpaid);
    c.start(2, c.fixture.tariffId, 30);
    c.start(3, c.fixture.tariffId, 30);
    c.club.ReloadSessions();
    c.sim->clearReceived();
    c.link.NotifyClients();

    // Seconds from the server's now to the computer's stop, as text; it is computed again each
    // time, so it follows any change to the stop.
    const auto left = [&](int number) {
        return QString::number(SecondsOf(c.computer(number).session->stop - c.now()));
    };
    const QString session = wire::assign(wire::kSession);
    // Postpaid computer 1 ends in /1 and prepaid computer 2 in /0; the empty entry means computer
    // 3 gets nothing, and free computer 4 gets the bare prefix.
    const QString expected[] = {session + left(1) + QStringLiteral("/1"),
                                session + left(2) + QStringLiteral("/0"), QString(), session};
    for (int number = 1; number <= 4; ++number) {
        c.serverSentAllTo(number);
        // Keeps only messages containing zk_, which are the session messages compared here.
        const QStringList got = c.sim->receivedBy(number).filter(QStringLiteral("zk_"));
        const QString& want = expected[number - 1];
        QCOMPARE(got, want.isEmpty() ? QStringList() : QStringList{QStringLiteral("v01.") + want});
    }
    QVERIFY(left(2).toInt() > 0);

    // Money added shows at once, without waiting for the tick.
    c.sim->clearReceived();
    // The comparison below uses left(2) worked out after the money was added, so it checks the
    // moved stop.
    c.server().commands().addMoney(c.computer(2), 30);
    c.serverSentAllTo(2);
    const QStringList added = c.sim->receivedBy(2).filter(QStringLiteral("zk_"));
    QCOMPARE(added, QStringList{QStringLiteral("v01.") + session + left(2) + QStringLiteral("/0")});
}

void TestLink::silentComputerIsMarkedAndWelcomedBack() {
    LinkedClub c(2);
    c.db.admin(QStringLiteral("UPDATE registry SET value = '1' WHERE key = 'bSoundLostLink'"));
    // The sound option is written after the constructor's log-on, so the server logs out and on
    // again before the option is put to use.
    c.core.runAction(Action::evLogout);
    c.core.runAction(Action::evLogon);
    QVERIFY(c.startSimulator());
    c.sim->setSilent(1, true);
    // Four ticks without answers from computer 1; computer 2 answers each ping before the next
    // tick starts.
    for (int tick = 0; tick < 4; ++tick) {
        c.link.NotifyClients();
        c.serverSentAllTo(2);
        c.serverTookAllFrom(2);  // its answer to the ping is in before the next tick
    }
    QVERIFY(!c.computer(1).linked);
    QVERIFY(c.computer(2).linked);
    // The marks go to the database's worker.
    QTRY_COMPARE(c.core.gateway().worker().waiting(), 0);
    QCOMPARE(c.db.admin(QStringLiteral("SELECT count(*) FROM uncontrolcomp")), QStringLiteral("1"));
    QCOMPARE(c.beeper.played.size(), 1);
    c.link.NotifyClients();
    QCOMPARE(c.beeper.played.size(), 1);  // lost once, beeped once

    // Moving the server a minute on gives the lost period a length, so its stop can be later than
    // its start.
    c.setServerNow(c.now() + TDateTime::kMinute);
    c.sim->setSilent(1, false);
    c.link.NotifyClients();
    QTRY_VERIFY(c.computer(1).linked);
    QCOMPARE(c.computer(1).missedAnswers, 0);
    // Still one row: the returning answer closes the open period instead of adding a new one.
    QCOMPARE(c.db.admin(QStringLiteral("SELECT count(*) FROM uncontrolcomp")), QStringLiteral("1"));
    const QString stop = c.db.admin(QStringLiteral("SELECT stop FROM uncontrolcomp"));
    QVERIFY2(stop > c.db.admin(QStringLiteral("SELECT start FROM uncontrolcomp")),
             "the answer closed the period");
    // A further answer while linked leaves the closed period's stop as it was.
    c.sim->send(1, QStringLiteral("pinganswer"));
    c.serverTookAllFrom(1);
    QCOMPARE(c.db.admin(QStringLiteral("SELECT stop FROM uncontrolcomp")), stop);
}

void TestLink::repliesUpdateTheComputer() {
    LinkedClub c(2);
    QVERIFY(c.startSimulator());
    // The simulator's own answer to the greeting comes first, or it would overwrite ours.
    QTRY_COMPARE(c.computer(2).extendedInfo[0], QStringLiteral("Linux 6.1 (simulated)"));
    // Fields are split at '/': "Windows 98" comes first and "3.6" second, and the third is
    // missing, so it reads as kParamMissing.
    c.sim->send(2, QStringLiteral("RetGetextendedinfo=Windows 98/3.6"));
    QTRY_COMPARE(c.computer(2).extendedInfo[0], QStringLiteral("Windows 98"));
    QTRY_COMPARE(c.computer(2).extendedInfo[2], QLatin1String(kParamMissing));
    // Non-Latin text must arrive unchanged and show as an event from computer 2.
    c.sim->send(2, QStringLiteral("RetInfo=Привет, нужна бумага"));
    QTRY_VERIFY(c.events.contains(QStringLiteral("2 > Привет, нужна бумага")));
    // A task list or a hardware report is taken only as the answer to the desk's question:
    // anything else is dropped, and the operator hears of it once a minute at most.
    QSignalSpy tasks(&c.link, &ClientLink::tasksListReceived);
    QSignalSpy hardware(&c.link, &ClientLink::hardwareReported);
    // The notice is logged with the computer number in front, so this is its exact text for
    // computer 1.
    const QString unasked = QStringLiteral("1 ") + Translate("ClientUnasked");
    c.sim->send(1, QStringLiteral("RetTasksList=a.exe/b.exe"));
    c.sim->send(1, QStringLiteral("RetGetHardware=CPU=fake;"));
    c.serverTookAllFrom(1);
    QCOMPARE(tasks.count(), 0);
    QCOMPARE(hardware.count(), 0);
    QCOMPARE(c.link.unaskedAnswers(), 2);
    QCOMPARE(c.events.filter(unasked).size(), 1);
    // After one question only the first task list is taken; the second counts as unasked, which
    // brings the total to three.
    c.link.askTasks(c.computer(1));
    c.sim->send(1, QStringLiteral("RetTasksList=a.exe/b.exe"));
    c.sim->send(1, QStringLiteral("RetTasksList=c.exe"));
    c.serverTookAllFrom(1);
    QCOMPARE(tasks.count(), 1);
    // The signal's first argument is 0 for computer 1.
    QCOMPARE(tasks[0][0].toInt(), 0);
    QCOMPARE(tasks[0][1].toString(), QStringLiteral("a.exe/b.exe"));
    QCOMPARE(c.link.unaskedAnswers(), 3);
    QCOMPARE(c.events.filter(unasked).size(), 1);
}

void TestLink::floodIsCutAtTheComputersLimits() {
    LinkedClub c(2);
    const QString address = c.computer(2).ip;
    // Calls handleDatagram directly rather than over UDP, so all of the datagrams are handled at
    // once, within one minute of the test clock.
    const auto flood = [&](const QString& body, int times) {
        for (int i = 0; i < times; ++i) {
            c.link.handleDatagram(EncodeMessage(body).toLatin1(), address);
        }
    };
    const QString notice = QStringLiteral("2 ") + Translate("ClientOverLimit");
    flood(QStringLiteral("RetInfo=spam"), 100);
    flood(QStringLiteral("restarting"), 100);
    QCOMPARE(c.events.filter(QStringLiteral("> spam")).size(),
             DatagramLimits::perMinute(DatagramLimits::Kind::Info));
    // Everything past each kind's per-minute allowance is counted: with allowances of 10 and 5,
    // 200 datagrams would leave 185 over the limit.
    QCOMPARE(c.link.datagramsOverLimit(),
             200 - DatagramLimits::perMinute(DatagramLimits::Kind::Info) -
                 DatagramLimits::perMinute(DatagramLimits::Kind::Restarting));
    // One notice covers both kinds of flood from the same computer.
    QCOMPARE(c.events.filter(notice).size(), 1);
    // The other computer is not held back, and a minute later the first speaks again.
    c.link.handleDatagram(EncodeMessage(QStringLiteral("RetInfo=other")).toLatin1(),
                          c.computer(1).ip);
    QCOMPARE(c.events.filter(QStringLiteral("1 > other")).size(), 1);
    // A minute and a second later the per-minute window has passed, so computer 2 is heard again.
    c.clock.set(c.clock.localNow() + TDateTime::kMinute + TDateTime::kSecond);
    flood(QStringLiteral("RetInfo=again"), 1);
    QCOMPARE(c.events.filter(QStringLiteral("> again")).size(), 1);
}

void TestLink::strangersAndGarbageChangeNothing() {
    LinkedClub c(2);
    QVERIFY(c.startSimulator());
    QTRY_VERIFY(c.computer(1).extendedInfo[0] != QStringLiteral("..."));
    // Binding to the given loopback address makes the server see that address as the sender.
    const auto sendRaw = [&](const char* from, const QByteArray& payload) {
        QUdpSocket s;
        s.bind(QHostAddress(QLatin1String(from)), 0);
        s.writeDatagram(payload, QHostAddress::LocalHost, c.simSettings.serverPort);
    };
    sendRaw("127.0.0.1",
            "inet_block=127.0.0.2");  // our own message to a gateway at the default address
    c.serverTookAllFrom(1);
    QVERIFY(c.events.filter(QStringLiteral("unknown sender-ip")).isEmpty());
    const qsizetype before = c.eventsBesideBarriers();
    sendRaw("127.0.0.200", "v01.RetInfo=I am not a club computer");
    QTRY_VERIFY(c.events.contains(QStringLiteral("ComputersGetIndexByIp: unknown sender-ip!")));
    QVERIFY(c.events.filter(QStringLiteral("not a club computer")).isEmpty());
    // Covers an empty datagram, a bare version prefix, a different version, a reply with no value,
    // an oversized datagram, invalid bytes whose explicit length keeps the embedded zero, and
    // binary data.
    for (const QByteArray& garbage :
         {QByteArray(), QByteArray("v01"), QByteArray("v02.RetInfo=old"),
          QByteArray("v01.RetGetextendedinfo"), QByteArray(20000, 'x'),
          QByteArray("v01.RetInfo=\xff\xfe\x98\x00zz", 16), QByteArray("\x00\x01\x02", 3)}) {
        sendRaw("127.0.0.2", garbage);
    }
    c.serverTookAllFrom(1);
    QCOMPARE(c.computer(2).extendedInfo[0], QStringLiteral("Linux 6.1 (simulated)"));
    // Some events may be logged for the garbage, but no more than four.
    QVERIFY(c.eventsBesideBarriers() - before <= 4);
    QVERIFY(c.ui.errors.isEmpty());
}

void TestLink::fiveMinuteWarningAndSounds() {
    LinkedClub c(1);
    QVERIFY(c.startSimulator());
    c.start(1, c.fixture.tariffId, 30);  // half an hour
    c.club.ReloadSessions();
    const TDateTime stop = c.computer(1).session->stop;
    // Puts the server the given number of seconds before the stop, runs one warning pass, and
    // counts the warning sounds computer 1 receives.
    const auto warningsAt = [&](int secondsLeft) {
        c.sim->clearReceived();
        c.setServerNow(stop - secondsLeft * TDateTime::kSecond);
        c.link.FiveMinuteWarning();
        c.serverSentAllTo(1);
        return c.sim->receivedBy(1).filter(QStringLiteral("5minsleft")).size();
    };
    // Exactly 300 seconds left is not yet under five minutes; 299 is, and it gives the one
    // warning.
    QCOMPARE(warningsAt(300), 0);
    QCOMPARE(warningsAt(299), 1);
    QCOMPARE(c.sim->receivedBy(1).filter(QStringLiteral("5minsleft")),
             QStringList{QStringLiteral("v01.zkcl_5minsleft_eng.wav")});
    // Once warned, the same session is not warned again at 296 or at 10.
    QCOMPARE(warningsAt(296), 0);
    QCOMPARE(warningsAt(10), 0);
    QCOMPARE(warningsAt(301), 0);  // extended: warned again when it comes back down
    QCOMPARE(warningsAt(250), 1);
    // With sounds turned off, the session is not warned even after it comes back from above five
    // minutes.
    c.core.clientOptions().sUseSounds = QStringLiteral("0");
    QCOMPARE(warningsAt(400), 0);
    QCOMPARE(warningsAt(296), 0);
}

void TestLink::fiveMinuteWarningWhereverTheTickFalls() {
    // The tick comes every five seconds at any phase; each session hears its warning once.
    for (int phase = 0; phase < 5; ++phase) {
        LinkedClub c(1);
        QVERIFY(c.startSimulator());
        c.start(1, c.fixture.tariffId, 30);
        c.club.ReloadSessions();
        const TDateTime stop = c.computer(1).session->stop;
        // Steps down in fives from 330+phase: phase 0 goes through 300 and then 295, while phase 4
        // goes through 304 and then 299, so the threshold is crossed at a different point each
        // time.
        for (int left = 330 + phase; left > 0; left -= 5) {
            c.setServerNow(stop - left * TDateTime::kSecond);
            c.link.FiveMinuteWarning();
        }
        c.serverSentAllTo(1);
        QCOMPARE(c.sim->receivedBy(1).filter(QStringLiteral("5minsleft")).size(), 1);
    }
    LinkedClub c(1);
    QVERIFY(c.startSimulator());
    // Three minutes of money is never above five minutes left, so no warning is sent.
    c.start(1, c.fixture.tariffId, 3);  // three minutes: never more than five left
    c.club.ReloadSessions();
    c.link.FiveMinuteWarning();
    c.serverSentAllTo(1);
    QVERIFY(c.sim->receivedBy(1).filter(QStringLiteral("5minsleft")).isEmpty());
}

void TestLink::fiveMinuteWarningForASessionFirstSeenLate() {
    // Started at another desk or ordered at the computer just before a tick: the desk first
    // sees it with less than five minutes left, and warns it once all the same.
    LinkedClub c(1);
    QVERIFY(c.startSimulator());
    c.start(1, c.fixture.tariffId, 30);
    c.club.ReloadSessions();
    const TDateTime stop = c.computer(1).session->stop;
    // The first pass already sees 200 seconds left; the later passes at 195 and 120 must not
    // repeat the warning.
    for (const int left : {200, 195, 120}) {
        c.setServerNow(stop - left * TDateTime::kSecond);
        c.link.FiveMinuteWarning();
    }
    c.serverSentAllTo(1);
    QCOMPARE(c.sim->receivedBy(1).filter(QStringLiteral("5minsleft")).size(), 1);
}

void TestLink::afterLogOffNothingIsSentOrHeard() {
    LinkedClub c(1);
    QVERIFY(c.startSimulator());
    // Logging out closes the server's endpoint, which the next check confirms.
    c.core.runAction(Action::evLogout);
    QVERIFY(!c.link.endpointOpen());
    c.sim->clearReceived();
    c.link.NotifyClients();
    c.link.sendToAll(QStringLiteral("getextendedinfo"));
    // The server cannot send a marker now; one from here arrives after anything it sent.
    QUdpSocket marker;
    marker.writeDatagram("v01.barrier",
                         QHostAddress(QStringLiteral("127.0.0.%1").arg(c.simSettings.firstHost)),
                         c.simSettings.clientPort);
    QTRY_COMPARE(c.sim->received().size(), 1);
    QCOMPARE(c.sim->received().first().message, QStringLiteral("v01.barrier"));
    // Being able to bind the server port shows that logging out released it.
    QUdpSocket takeover;
    QVERIFY2(takeover.bind(QHostAddress::AnyIPv4, c.simSettings.serverPort),
             "the port is free again");
}

QTEST_GUILESS_MAIN(TestLink)
#include "tst_link.moc"

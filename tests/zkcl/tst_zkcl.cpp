// The real club client against the real server: each club computer is a zkcl process on a
// virtual display of its own, at its own loopback address. What the customer sees is read from
// the displays with xdotool and from the client's log; what he types goes in through xdotool.
#include "club/TClub.h"
#include "commands/SessionCommands.h"
#include "core/ZKServerCore.h"
#include "link/ClientAuthorization.h"
#include "link/ClientLink.h"
#include "protocol/LinkSeal.h"
#include "support/ClubFixture.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"
#include "zkcl/XDisplay.h"
#include "zkcl/ZkclProcess.h"
#include "zkclientsim/ClientSimulator.h"
#include "zkgate/AllowedSet.h"
#include "zkgate/GateAgent.h"
#include "zkgate/NftRunner.h"
#include "zklock/TestWindow.h"

#include <QDir>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

using namespace zk;
using namespace zk::test;
using namespace zk::cl::test;

namespace {

constexpr auto kLocked = "screen: locked keyboard=1 mouse=1";
constexpr auto kUnlocked = "screen: unlocked";

// A club of two computers, each with its own display and client.
struct Club : TestServer {
    TestDatabase db;
    ClubFixture fixture{db, 2};
    SimulatorSettings ports;
    XDisplay displays[2];
    std::unique_ptr<ZkclProcess> clients[2];
    int alex = 0;
    int netTariffId = 0;
    quint16 gatewayPort = freeUdpPort();
    // With a club key both computers are marked for a signed link and their clients hold it.
    QString clubKey;

    explicit Club(const QString& key = QString()) : TestServer(Time::Running), clubKey(key) {
        if (!clubKey.isEmpty()) {
            db.admin(QStringLiteral("INSERT INTO linkkey (key) VALUES (decode($1, 'base64'))"),
                     {clubKey});
            db.admin(QStringLiteral("UPDATE computers SET signedlink = 1"));
            // An earlier start of a desk, whose datagrams a forger might have kept.
            db.admin(QStringLiteral("SELECT nextval('linkstarts')"));
        }
        db.store(QStringLiteral("AccountSystem\\bEnabled"), QStringLiteral("1"));
        // Accounts and tariffs are read at the operator's logon.
        alex = ClubFixture::addAccount(db, QStringLiteral("Alex"), QStringLiteral("s3cret"), 100);
        netTariffId =
            db.admin(QStringLiteral(
                         "INSERT INTO tarifs (name, internet) VALUES ('Net', 1) RETURNING id"))
                .toInt();
        db.admin(QStringLiteral("INSERT INTO tarifsvariants (idtarifs, name, cost) "
                                "VALUES ($1, 'all day', 60)"),
                 {QString::number(netTariffId)});
        ports = pairWithFreePorts(core().registry(), 2, gatewayPort);
        logOn(db, QStringLiteral("t_staff"));
    }

    bool startClient(int n) {
        XDisplay& d = displays[n - 1];
        if (!d.error().isEmpty()) {
            qWarning().noquote() << d.error();
            return false;
        }
        ZkclProcess::Setup setup;
        setup.display = d.name();
        setup.address = QStringLiteral("127.0.0.%1").arg(n + 1);
        setup.port = ports.clientPort;
        setup.serverPort = ports.serverPort;
        setup.clubKey = clubKey;
        clients[n - 1] = std::make_unique<ZkclProcess>(setup);
        return clients[n - 1]->start();
    }
    ZkclProcess& client(int n) { return *clients[n - 1]; }
    XDisplay& display(int n) { return displays[n - 1]; }
    TComputer& computer(int n) { return club().computers().at(n - 1); }
    bool lockShown(int n) {
        return !display(n).visibleWindows(QStringLiteral("zkcl lock")).isEmpty();
    }
    bool panelShown(int n) {
        return !display(n).visibleWindows(QStringLiteral("zkcl panel")).isEmpty();
    }

    void startSession(int n, int tariffId = 0) {
        TSession s;
        s.idComp = computer(n).id;
        s.idTarif = tariffId ? tariffId : fixture.tariffId;
        s.payed = s.summa = 30;
        s.start = core().gateway().ServerNow();
        s.stop = s.start + 30 * TDateTime::kMinute;
        server().commands().start(s);
    }

    // Saves what the display shows beside the test program, for a person to look at.
    void screenshot(int n, const QString& name) {
        const QString dir = QDir::currentPath() + QStringLiteral("/zkcl-screens");
        QDir().mkpath(dir);
        display(n).screenshot(dir + u'/' + name + QStringLiteral(".png"));
    }
};

// nft that takes every command: the set's state is the agent's own.
class AcceptingNft final : public NftRunner {
public:
    bool run(const QStringList&, QString* said) override {
        said->clear();
        return true;
    }
};

// Counts the keys that reach a window of the display's own.
int keysReaching(XDisplay& display, const QString& text) {
    qputenv("DISPLAY", display.name().toLatin1());
    TestWindow window;
    if (!window.ready()) {
        return -1;
    }
    window.takeInput();
    display.xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    return window.takeInput().keys;
}

}  // namespace

class TestZkcl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void init() { ZK_REQUIRE_DATABASE(); }
    void operatorSessionsShowOnTheClubComputers();
    void customerLogsOnOrdersAndStopsThroughTheForm();
    void crashedClientComesBackLocked();
    void strangersAndGarbageNeverUnlock();
    void signedLinkObeysOnlyTheSealedServer();
    void gatewayAgentFollowsTheInternetFlag();
};

void TestZkcl::operatorSessionsShowOnTheClubComputers() {
    Club c;
    QVERIFY(c.startClient(1));
    QVERIFY(c.startClient(2));
    for (int n : {1, 2}) {
        QVERIFY2(c.client(n).waitForLine(QLatin1String(kLocked)),
                 qPrintable(c.client(n).lines().join(u'\n')));
        QTRY_VERIFY(c.lockShown(n));
        // The server heard the client start, pushed its options and asked who it is.
        QTRY_COMPARE(c.computer(n).extendedInfo[1], QStringLiteral("3.7.2103.0"));
        QVERIFY(!c.computer(n).extendedInfo[0].contains(u'/'));
    }
    c.screenshot(1, QStringLiteral("1-locked"));

    c.startSession(1);
    QVERIFY2(c.client(1).waitForLine(QLatin1String(kUnlocked)), qPrintable(c.client(1).log()));
    QTRY_VERIFY(!c.lockShown(1));
    QTRY_VERIFY(c.panelShown(1));
    c.screenshot(1, QStringLiteral("2-session"));
    QVERIFY(c.lockShown(2));

    // Keys typed at the free computer reach nothing; at the busy one they reach the window.
    QCOMPARE(keysReaching(c.display(2), QStringLiteral("secret")), 0);
    QCOMPARE(keysReaching(c.display(1), QStringLiteral("hello")), 5);

    // The customer moves to the second computer: the first locks, the second opens.
    c.client(1).mark();
    c.server().commands().move(c.computer(1).id, c.computer(2).id);
    QVERIFY2(c.computer(2).busy, qPrintable(c.ui.errors.join(u'\n') + c.events.join(u'\n')));
    // The customer hears where he goes from the computer he leaves.
    QVERIFY2(c.client(1).waitForLine(QStringLiteral("playing zkcl_movetoothercomp_eng.wav")),
             qPrintable(c.client(1).log()));
    QVERIFY2(c.client(2).waitForLine(QLatin1String(kUnlocked)), qPrintable(c.client(2).log()));
    QVERIFY2(c.client(1).waitForLine(QLatin1String(kLocked)), qPrintable(c.client(1).log()));
    QTRY_VERIFY(c.lockShown(1));
    QTRY_VERIFY(!c.lockShown(2));

    c.server().commands().stop(c.computer(2));
    QVERIFY2(c.client(2).waitForLine(QLatin1String(kLocked)), qPrintable(c.client(2).log()));
    QTRY_VERIFY(c.lockShown(2));
    QVERIFY(!c.panelShown(2));
    QCOMPARE(keysReaching(c.display(2), QStringLiteral("after")), 0);
}

void TestZkcl::customerLogsOnOrdersAndStopsThroughTheForm() {
    Club c;
    QVERIFY(c.startClient(1));
    QVERIFY2(c.client(1).waitForLine(QLatin1String(kLocked)), qPrintable(c.client(1).log()));
    QTRY_COMPARE(c.computer(1).extendedInfo[1], QStringLiteral("3.7.2103.0"));

    c.server().authorization().allowLogon({c.computer(1).id});
    QVERIFY2(c.client(1).waitForLine(QStringLiteral("screen: logon keyboard=1 mouse=1")),
             qPrintable(c.client(1).log()));
    XDisplay& d = c.display(1);
    d.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
               QStringLiteral("Alex")});
    d.xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    d.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
               QStringLiteral("wrong")});
    d.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(c.client(1).waitForLine(QStringLiteral("logon refused: Incorrect name or password")),
             qPrintable(c.client(1).log()));
    c.screenshot(1, QStringLiteral("3-refused"));
    // The password typed is in no log line.
    QVERIFY(!c.client(1).lines().join(u'\n').contains(QStringLiteral("wrong")));

    // The cursor is back in the password field, which the refusal emptied.
    d.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
               QStringLiteral("s3cret")});
    d.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(c.client(1).waitForLine(QStringLiteral("screen: account")),
             qPrintable(c.client(1).log()));
    QVERIFY(!c.client(1).lines().join(u'\n').contains(QStringLiteral("s3cret")));

    // The sum field has the cursor and, once the server's list is in, the first tariff is
    // chosen: ask, then order.
    QVERIFY2(c.client(1).waitForLine(QStringLiteral("tariffs offered: [1-9]")),
             qPrintable(c.client(1).log()));
    d.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
               QStringLiteral("30")});
    d.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(c.client(1).waitForLine(QStringLiteral("the sum buys until")),
             qPrintable(c.client(1).log()));
    c.screenshot(1, QStringLiteral("4-account"));
    d.xdotool({QStringLiteral("key"), QStringLiteral("alt+o")});
    QVERIFY2(c.client(1).waitForLine(QStringLiteral("screen: unlocked .* clock=left stop=1")),
             qPrintable(c.client(1).log()));
    QTRY_VERIFY(c.computer(1).busy);
    QCOMPARE(c.computer(1).session->idClients, c.alex);
    QTRY_VERIFY(!c.lockShown(1));
    QTRY_VERIFY(c.panelShown(1));
    c.screenshot(1, QStringLiteral("5-own-session"));

    // The stop button at the bottom of the panel.
    const QString panel = d.visibleWindows(QStringLiteral("zkcl panel")).value(0);
    const QString geometry =
        d.xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), panel});
    const auto value = [&](const char* key) {
        for (const QString& line : geometry.split(u'\n')) {
            if (line.startsWith(QLatin1String(key) + u'=')) {
                return line.section(u'=', 1).toInt();
            }
        }
        return 0;
    };
    d.xdotool({QStringLiteral("mousemove"), QString::number(value("X") + value("WIDTH") / 2),
               QString::number(value("Y") + value("HEIGHT") - 18), QStringLiteral("click"),
               QStringLiteral("1")});
    QVERIFY2(c.client(1).waitForLine(QStringLiteral("screen: account")),
             qPrintable(c.client(1).log()));
    QTRY_VERIFY(!c.computer(1).busy);
    QTRY_VERIFY(c.lockShown(1));
    c.screenshot(1, QStringLiteral("6-stopped"));
}

void TestZkcl::crashedClientComesBackLocked() {
    Club c;
    QVERIFY(c.startClient(1));
    QVERIFY2(c.client(1).waitForLine(QLatin1String(kLocked)), qPrintable(c.client(1).log()));
    QTRY_COMPARE(c.computer(1).extendedInfo[1], QStringLiteral("3.7.2103.0"));
    c.startSession(1);
    QVERIFY2(c.client(1).waitForLine(QLatin1String(kUnlocked)), qPrintable(c.client(1).log()));

    c.client(1).crash();
    c.computer(1).extendedInfo[1] = QStringLiteral("...");
    QVERIFY(c.startClient(1));
    // Locked before a word from the server, which then frees the computer again.
    QVERIFY2(c.client(1).waitForLine(QLatin1String(kLocked)), qPrintable(c.client(1).log()));
    QTRY_VERIFY(c.lockShown(1));
    QTRY_COMPARE(c.computer(1).extendedInfo[1], QStringLiteral("3.7.2103.0"));
    c.link().NotifyClients();
    QVERIFY2(c.client(1).waitForLine(QLatin1String(kUnlocked)), qPrintable(c.client(1).log()));
}

void TestZkcl::strangersAndGarbageNeverUnlock() {
    Club c;
    QVERIFY(c.startClient(1));
    QVERIFY2(c.client(1).waitForLine(QLatin1String(kLocked)), qPrintable(c.client(1).log()));
    QTRY_COMPARE(c.computer(1).extendedInfo[1], QStringLiteral("3.7.2103.0"));
    const QHostAddress computer(QStringLiteral("127.0.0.2"));

    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress(QStringLiteral("127.0.0.9")), 0));
    stranger.writeDatagram("v01.blocked", computer, c.ports.clientPort);
    QVERIFY2(c.client(1).waitForLine(QStringLiteral("datagrams from 127.0.0.9 are dropped")),
             qPrintable(c.client(1).log()));

    // From the server's own address: too long, no message, a killtask aimed at the client itself.
    QUdpSocket server;
    QVERIFY(server.bind(QHostAddress::LocalHost, 0));
    server.writeDatagram(QByteArray("v01.blocked") + QByteArray(9000, ' '), computer,
                         c.ports.clientPort);
    QVERIFY2(c.client(1).waitForLine(QStringLiteral("9011 bytes dropped")),
             qPrintable(c.client(1).log()));
    server.writeDatagram("garbage", computer, c.ports.clientPort);
    QVERIFY2(c.client(1).waitForLine(QStringLiteral("no message dropped")),
             qPrintable(c.client(1).log()));
    for (const char* name : {"zkcl", "/", ""}) {
        server.writeDatagram(QByteArray("v01.killtask=") + name, computer, c.ports.clientPort);
    }
    QVERIFY2(c.client(1).waitForLine(QStringLiteral("killtask zkcl :")),
             qPrintable(c.client(1).log()));
    server.writeDatagram("v01.opt.nautoblockminuts=-5", computer, c.ports.clientPort);
    QVERIFY2(c.client(1).waitForLine(QStringLiteral("kept as it was")),
             qPrintable(c.client(1).log()));
    server.writeDatagram("v01.restart", computer, c.ports.clientPort);
    QVERIFY2(c.client(1).waitForLine(QStringLiteral("zkcl.system warning")),
             qPrintable(c.client(1).log()));

    // The client takes datagrams in order: with the last one's line logged, every one before it
    // has been dealt with.
    QVERIFY(c.client(1).running());
    QVERIFY(c.lockShown(1));
    QVERIFY(!c.client(1).lines().join(u'\n').contains(QLatin1String(kUnlocked)));

    // The operator's remote management closes the client: it says so with its exit status, and
    // its service comes back locked.
    c.link().SendToClient(QStringLiteral("127.0.0.2"), QStringLiteral("closeclient"));
    const int code = c.client(1).waitForExit(10000);
    QVERIFY2(code == 64, qPrintable(QString::number(code) + u'\n' + c.client(1).log()));
}

void TestZkcl::signedLinkObeysOnlyTheSealedServer() {
    const QString keyText = QStringLiteral("MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=");
    const LinkKey club = *LinkKey::fromBase64(keyText.toLatin1());
    Club c(keyText);
    QVERIFY(c.link().signing());
    QVERIFY(c.startClient(1));
    QVERIFY2(c.client(1).waitForLine(QLatin1String(kLocked)), qPrintable(c.client(1).log()));
    // Its "restarting" waits for the server's first sealed datagram, and its answers count. The
    // lock shows before the client listens; the desk tells the computers again on every tick, as
    // here until the client has heard it.
    QTRY_COMPARE_WITH_TIMEOUT((c.link().NotifyClients(), c.computer(1).extendedInfo[1]),
                              QStringLiteral("3.7.2103.0"), 10000);
    QCOMPARE(c.link().unsignedAnswers(), 0);

    // Anyone who sends from the server's own address, without the key or with old datagrams.
    const QHostAddress computer(QStringLiteral("127.0.0.2"));
    QUdpSocket forger;
    QVERIFY(forger.bind(QHostAddress::LocalHost, 0));
    const auto seal = [&](const QByteArray& text, const LinkKey& key, quint64 start) {
        return sealDatagram(text, key.forStart(start), {start, quint64(1) << 50},
                            LinkDirection::ToPeer, computer.toString());
    };
    const quint64 earlierStart =
        c.db.admin(QStringLiteral("SELECT last_value FROM linkstarts")).toULongLong() - 1;
    const LinkKey otherKey = *LinkKey::fromBase64("ZmVkY2JhOTg3NjU0MzIxMGZlZGNiYTk4NzY1NDMyMTA=");
    for (const QByteArray text : {"v01.blocked=f", "v01.closeclient", "v01.uninstall"}) {
        c.client(1).mark();
        forger.writeDatagram(text, computer, c.ports.clientPort);
        forger.writeDatagram(seal(text, otherKey, earlierStart + 1), computer, c.ports.clientPort);
        forger.writeDatagram(seal(text, club, earlierStart), computer, c.ports.clientPort);
        QVERIFY2(c.client(1).waitForLine(QStringLiteral("dropped: unsigned")) &&
                     c.client(1).waitForLine(QStringLiteral("dropped: its signature is false")) &&
                     c.client(1).waitForLine(QStringLiteral("dropped: from an earlier start")),
                 qPrintable(c.client(1).log()));
    }
    QVERIFY(c.client(1).running());
    QVERIFY(c.lockShown(1));
    QVERIFY(!c.client(1).lines().join(u'\n').contains(QLatin1String(kUnlocked)));

    // The desk's own commands work; after the desk starts anew, so do those of its new start.
    c.client(1).mark();
    c.startSession(1);
    QVERIFY2(c.client(1).waitForLine(QLatin1String(kUnlocked)), qPrintable(c.client(1).log()));
    c.core().runAction(Action::evLogout);
    c.core().runAction(Action::evLogon);
    QVERIFY(c.link().signing());
    c.server().commands().stop(c.computer(1));
    QVERIFY2(c.client(1).waitForLine(QStringLiteral("screen: locked")),
             qPrintable(c.client(1).log()));
    c.link().SendToClient(QStringLiteral("127.0.0.2"), QStringLiteral("closeclient"));
    const int code = c.client(1).waitForExit(10000);
    QVERIFY2(code == 64, qPrintable(QString::number(code) + u'\n' + c.client(1).log()));

    // Started again, the client remembers how far this start of the desk had got: a datagram of
    // it from before is a replay.
    c.client(1).mark();
    QVERIFY(c.client(1).start());
    QVERIFY2(c.client(1).waitForLine(QLatin1String(kLocked)), qPrintable(c.client(1).log()));
    const quint64 start =
        c.db.admin(QStringLiteral("SELECT last_value FROM linkstarts")).toULongLong();
    forger.writeDatagram(sealDatagram("v01.closeclient", club.forStart(start), {start, 1},
                                      LinkDirection::ToPeer, computer.toString()),
                         computer, c.ports.clientPort);
    QVERIFY2(c.client(1).waitForLine(QStringLiteral("dropped: replayed")),
             qPrintable(c.client(1).log()));
    QVERIFY(c.client(1).running());
}

void TestZkcl::gatewayAgentFollowsTheInternetFlag() {
    Club c;
    AcceptingNft nft;
    AllowedSet set(nft, QStringLiteral("zelkar"), QStringLiteral("allowed"));
    GateSettings settings;
    settings.listenAddress = QHostAddress::LocalHost;
    settings.port = c.gatewayPort;
    settings.serverAddress = QHostAddress::LocalHost;
    GateAgent agent(settings, set);
    QVERIFY(agent.start());
    const QHostAddress first(QStringLiteral("127.0.0.2"));
    const QHostAddress second(QStringLiteral("127.0.0.3"));

    c.startSession(1, c.netTariffId);
    c.startSession(2);
    QTRY_VERIFY(set.isAllowed(first));
    c.link().NotifyClients();
    // A marker from the same socket after the tick's messages: once it is in force, so is the tick.
    c.link().SendToClient(QStringLiteral("127.0.0.1"), QStringLiteral("inet_unblock=127.0.0.99"));
    QTRY_VERIFY(set.isAllowed(QHostAddress(QStringLiteral("127.0.0.99"))));
    QVERIFY(!set.isAllowed(second));

    c.server().commands().stop(c.computer(1));
    QTRY_VERIFY(!set.isAllowed(first));
    c.server().commands().move(c.computer(2).id, c.computer(1).id);
    c.startSession(2, c.netTariffId);
    QTRY_VERIFY(set.isAllowed(second));
    QVERIFY(!set.isAllowed(first));
    QCOMPARE(agent.counts().strangers, 0);
}

QTEST_GUILESS_MAIN(TestZkcl)
#include "tst_zkcl.moc"

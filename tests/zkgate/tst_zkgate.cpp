// The gateway agent: which datagrams it takes, the nft commands it gives, how it heals a set that
// vanished, and how a computer's lease on the internet runs out when the desk falls silent. A
// recording runner stands in for nft and a settable clock for the time.
#include "protocol/LinkSeal.h"
#include "zkgate/AllowedSet.h"
#include "zkgate/GateAgent.h"
#include "zkgate/GateCommand.h"
#include "zkgate/GateConfig.h"
#include "zkgate/NftRunner.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

using namespace zk;
using namespace Qt::StringLiterals;

namespace {

class RecordingNft final : public NftRunner {
public:
    QStringList commands;
    // Commands starting with this text fail until it is cleared.
    QString failing;
    // What "list set" prints.
    QString listing;

    bool run(const QStringList& arguments, QString* said) override {
        const QString command = arguments.join(u' ');
        commands << command;
        if (!failing.isEmpty() && command.startsWith(failing)) {
            *said = u"No such file or directory"_s;
            return false;
        }
        *said = command.startsWith(u"list set"_s) ? listing : QString();
        return true;
    }
    QStringList take() { return std::exchange(commands, {}); }
};

quint16 freePort() {
    QUdpSocket probe;
    probe.bind(QHostAddress(u"127.0.0.1"_s), 0);
    return probe.localPort();
}

const QString kMake =
    u"add table inet t|add set inet t s { type ipv4_addr ; flags timeout ; }|flush set inet t s"_s;

QStringList made(const QStringList& elements = {}) {
    return kMake.split(u'|') + elements;
}

// A set whose clock the test moves; leases of 30 seconds.
struct LeasedSet {
    RecordingNft nft;
    qint64 nowMs = 1000;
    AllowedSet set{nft, u"t"_s, u"s"_s, 30, [this] { return nowMs; }};
};

}  // namespace

class TestZkGate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesOnlyPlainAddresses_data();
    void parsesOnlyPlainAddresses();
    void changesOnlyWhatChanged();
    void setIsMadeAgainWhenItVanished();
    void setIsRefilledWhenItLostAddresses();
    void leaseLapsesWhenTheDeskFallsSilent();
    void agentTakesOnlyTheServer();
    void keyedAgentTakesOnlySealedFreshDatagrams();
    void settingsAreRefusedForWhatWouldMisleadTheAgent_data();
    void settingsAreRefusedForWhatWouldMisleadTheAgent();
};

void TestZkGate::parsesOnlyPlainAddresses_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("parsed");  // "+address", "-address", or empty for nothing
    QTest::newRow("unblock") << "inet_unblock=10.0.0.5"_ba << u"+10.0.0.5"_s;
    QTest::newRow("block") << "inet_block=127.0.0.2"_ba << u"-127.0.0.2"_s;
    QTest::newRow("line end") << "inet_block=10.0.0.5\r\n"_ba << u"-10.0.0.5"_s;
    QTest::newRow("edges") << "inet_unblock=255.0.0.0"_ba << u"+255.0.0.0"_s;
    QTest::newRow("no address") << "inet_block="_ba << QString();
    QTest::newRow("three parts") << "inet_block=10.0.5"_ba << QString();
    QTest::newRow("five parts") << "inet_block=10.0.0.5.1"_ba << QString();
    QTest::newRow("above 255") << "inet_block=10.0.0.256"_ba << QString();
    QTest::newRow("leading zero") << "inet_block=10.0.0.05"_ba << QString();
    QTest::newRow("sign") << "inet_block=10.0.0.+5"_ba << QString();
    QTest::newRow("IPv6") << "inet_block=::1"_ba << QString();
    QTest::newRow("a name") << "inet_block=example.org"_ba << QString();
    QTest::newRow("a second command") << "inet_unblock=10.0.0.5 ; flush ruleset"_ba << QString();
    QTest::newRow("a client's message") << "v01.pinganswer"_ba << QString();
    QTest::newRow("the prefix") << "v01.inet_block=10.0.0.5"_ba << QString();
    QTest::newRow("9000 bytes") << "inet_block=10.0.0.5" + QByteArray(9000, ' ') << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestZkGate::parsesOnlyPlainAddresses() {
    QFETCH(QByteArray, datagram);
    QFETCH(QString, parsed);
    const std::optional<GateCommand> c = parseGateCommand(datagram);
    QCOMPARE(c ? (c->allow ? u"+"_s : u"-"_s) + c->address.toString() : QString(), parsed);
}

void TestZkGate::changesOnlyWhatChanged() {
    LeasedSet leased;
    RecordingNft& nft = leased.nft;
    AllowedSet& set = leased.set;
    QVERIFY(set.rebuild());
    QCOMPARE(nft.take(), made());
    const QHostAddress a(u"10.0.0.2"_s);
    const QHostAddress b(u"10.0.0.3"_s);
    // The server repeats every computer's state on every tick; only changes reach nft.
    QVERIFY(set.deny(a));
    QVERIFY(set.allow(a));
    QVERIFY(set.allow(a));
    QVERIFY(set.allow(b));
    QVERIFY(set.deny(a));
    QVERIFY(set.deny(a));
    QCOMPARE(nft.take(), (QStringList{u"add element inet t s { 10.0.0.2 timeout 30s }"_s,
                                      u"add element inet t s { 10.0.0.3 timeout 30s }"_s,
                                      u"delete element inet t s { 10.0.0.2 }"_s}));
    QVERIFY(!set.isAllowed(a));
    QVERIFY(set.isAllowed(b));

    // A burst costs one nft run to add and one to delete, whatever its size.
    QVERIFY(set.apply({{u"10.0.0.2"_s, true}, {u"10.0.0.4"_s, true}, {u"10.0.0.9"_s, false}}));
    QCOMPARE(nft.take(), QStringList{u"add element inet t s { 10.0.0.2 timeout 30s, "
                                     "10.0.0.4 timeout 30s }"_s});
    QVERIFY(set.apply({{u"10.0.0.2"_s, false},
                       {u"10.0.0.3"_s, false},
                       {u"10.0.0.4"_s, true},
                       {u"10.0.0.5"_s, true}}));
    QCOMPARE(nft.take(), (QStringList{u"add element inet t s { 10.0.0.5 timeout 30s }"_s,
                                      u"delete element inet t s { 10.0.0.2, 10.0.0.3 }"_s}));
    QVERIFY(set.apply({}));
    QVERIFY(nft.take().isEmpty());
}

void TestZkGate::setIsMadeAgainWhenItVanished() {
    LeasedSet leased;
    RecordingNft& nft = leased.nft;
    AllowedSet& set = leased.set;
    QVERIFY(set.rebuild());
    QVERIFY(set.allow(QHostAddress(u"10.0.0.2"_s)));
    nft.take();

    // nftables restarted: the set is gone, so the next change makes it again, whole.
    nft.failing = u"add element inet t s { 10.0.0.3"_s;
    QVERIFY(!set.allow(QHostAddress(u"10.0.0.3"_s)));  // nft keeps refusing
    nft.failing.clear();
    QVERIFY(set.check());
    nft.take();
    nft.failing = u"list set"_s;
    QVERIFY(set.check());
    QCOMPARE(nft.take(), QStringList{u"list set inet t s"_s} +
                             made({u"add element inet t s { 10.0.0.2 timeout 30s }"_s,
                                   u"add element inet t s { 10.0.0.3 timeout 30s }"_s}));
    nft.failing = u"delete element"_s;
    QVERIFY(set.deny(QHostAddress(u"10.0.0.2"_s)));
    QCOMPARE(nft.take(), QStringList{u"delete element inet t s { 10.0.0.2 }"_s} +
                             made({u"add element inet t s { 10.0.0.3 timeout 30s }"_s}));
}

void TestZkGate::setIsRefilledWhenItLostAddresses() {
    LeasedSet leased;
    RecordingNft& nft = leased.nft;
    AllowedSet& set = leased.set;
    QVERIFY(set.rebuild());
    QVERIFY(set.allow(QHostAddress(u"10.0.0.2"_s)));
    QVERIFY(set.allow(QHostAddress(u"10.0.0.3"_s)));
    nft.take();
    // nftables came back from its configuration with the set empty.
    nft.listing = u"table inet t {\n\tset s {\n\t\ttype ipv4_addr\n\t}\n}\n"_s;
    QVERIFY(set.check());
    QCOMPARE(nft.take(), (QStringList{u"list set inet t s"_s,
                                      u"add element inet t s { 10.0.0.2 timeout 30s }"_s,
                                      u"add element inet t s { 10.0.0.3 timeout 30s }"_s}));
    // A hand edit left a stray address and took one away.
    nft.listing =
        u"table inet t {\n\tset s {\n\t\ttype ipv4_addr\n\t\telements = { "
        "10.0.0.3, 10.0.0.9 }\n\t}\n}\n"_s;
    QVERIFY(set.check());
    QCOMPARE(nft.take(), (QStringList{u"list set inet t s"_s,
                                      u"add element inet t s { 10.0.0.2 timeout 30s }"_s,
                                      u"delete element inet t s { 10.0.0.9 }"_s}));
    nft.listing = u"\t\telements = { 10.0.0.2, 10.0.0.3 }\n"_s;
    QVERIFY(set.check());
    QCOMPARE(nft.take(), QStringList{u"list set inet t s"_s});
}

void TestZkGate::leaseLapsesWhenTheDeskFallsSilent() {
    LeasedSet leased;
    RecordingNft& nft = leased.nft;
    AllowedSet& set = leased.set;
    const QHostAddress a(u"10.0.0.2"_s);
    QVERIFY(set.rebuild());
    nft.take();
    QVERIFY(set.allow(a));
    QCOMPARE(nft.take(), QStringList{u"add element inet t s { 10.0.0.2 timeout 30s }"_s});

    // The server repeats itself every five seconds: the lease is renewed once half has passed,
    // in one transaction that takes the element out and puts it back with a fresh time-out.
    leased.nowMs += 5000;
    QVERIFY(set.allow(a));
    QVERIFY(nft.take().isEmpty());
    leased.nowMs += 11000;
    QVERIFY(set.allow(a));
    QCOMPARE(nft.take(), QStringList{u"add element inet t s { 10.0.0.2 timeout 30s } ; "
                                     "delete element inet t s { 10.0.0.2 } ; "
                                     "add element inet t s { 10.0.0.2 timeout 30s }"_s});
    // nftables restarted: the element comes back with what is left of its lease, not a new one.
    leased.nowMs += 10000;
    QVERIFY(set.check());
    QCOMPARE(nft.take(), (QStringList{u"list set inet t s"_s,
                                      u"add element inet t s { 10.0.0.2 timeout 20s }"_s}));
    QVERIFY(set.isAllowed(a));

    // The desk died: nothing renews the lease, the kernel drops the element, and the agent
    // neither mends it back nor makes it again.
    leased.nowMs += 20000;
    QVERIFY(!set.isAllowed(a));
    QVERIFY(set.check());
    QCOMPARE(nft.take(), QStringList{u"list set inet t s"_s});
    QVERIFY(set.rebuild());
    QCOMPARE(nft.take(), made());
    // A desk that speaks again lets the computer out again.
    QVERIFY(set.allow(a));
    QCOMPARE(nft.take(), QStringList{u"add element inet t s { 10.0.0.2 timeout 30s }"_s});
}

void TestZkGate::agentTakesOnlyTheServer() {
    RecordingNft nft;
    AllowedSet set(nft, u"t"_s, u"s"_s);
    QUdpSocket probe;  // a free port for the agent
    QVERIFY(probe.bind(QHostAddress(u"127.0.0.1"_s), 0));
    GateSettings settings;
    settings.listenAddress = QHostAddress(u"127.0.0.1"_s);
    settings.port = probe.localPort();
    settings.serverAddress = QHostAddress(u"127.0.0.9"_s);
    probe.close();
    GateAgent agent(settings, set);
    QVERIFY(agent.start());
    nft.take();
    QSignalSpy handled(&agent, &GateAgent::datagramHandled);

    QUdpSocket server;
    QVERIFY(server.bind(QHostAddress(u"127.0.0.9"_s), 0));
    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress(u"127.0.0.5"_s), 0));
    const auto send = [&](QUdpSocket& from, const QByteArray& datagram) {
        from.writeDatagram(datagram, settings.listenAddress, settings.port);
    };
    send(stranger, "inet_unblock=10.0.0.7");
    send(server, "inet_unblock=10.0.0.2");
    send(server, "inet_unblock=10.0.0.2; flush ruleset");
    send(server, QByteArray(9000, 'x'));
    send(server, "inet_unblock=10.0.0.3");
    send(server, "inet_block=10.0.0.2");
    QTRY_COMPARE(handled.size(), 6);
    // Datagrams that arrive together are applied together, the last one for a computer in force.
    QVERIFY(!set.isAllowed(QHostAddress(u"10.0.0.2"_s)));
    QVERIFY(set.isAllowed(QHostAddress(u"10.0.0.3"_s)));
    QVERIFY(!set.isAllowed(QHostAddress(u"10.0.0.7"_s)));
    QCOMPARE(agent.counts().strangers, 1);
    QCOMPARE(agent.counts().malformed, 2);
    QCOMPARE(agent.counts().applied, 3);

    // A club's worth of computers on every tick, a thousand datagrams: each one is taken.
    for (int i = 0; i < 1000; ++i) {
        send(server, "inet_unblock=10.0.1." + QByteArray::number(i % 250));
        if (i % 100 == 99) {
            QTRY_COMPARE(handled.size(), 6 + i + 1);
        }
    }
    QCOMPARE(agent.counts().applied, 1003);
    for (int i = 0; i < 250; ++i) {
        QVERIFY(set.isAllowed(QHostAddress(u"10.0.1.%1"_s.arg(i))));
    }
    QVERIFY(nft.commands.size() <= 250);  // only the changes, and those in bursts
}

void TestZkGate::keyedAgentTakesOnlySealedFreshDatagrams() {
    RecordingNft nft;
    AllowedSet set(nft, u"t"_s, u"s"_s);
    const QHostAddress gateway(u"127.0.0.1"_s);
    GateSettings settings;
    settings.listenAddress = gateway;
    settings.port = freePort();
    settings.serverAddress = QHostAddress(u"127.0.0.9"_s);
    const LinkKey club = *LinkKey::fromBase64("MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=");
    settings.clubKey = club;
    GateAgent agent(settings, set);
    QVERIFY(agent.start());
    QSignalSpy handled(&agent, &GateAgent::datagramHandled);
    QUdpSocket server;
    QVERIFY(server.bind(settings.serverAddress, 0));
    const auto sealed = [&](const QByteArray& text, quint64 start, quint64 counter) {
        return sealDatagram(text, club.forStart(start), {start, counter}, LinkDirection::ToPeer,
                            gateway.toString());
    };
    // Each datagram alone, so that each is applied before the next.
    const auto send = [&](const QByteArray& datagram) {
        const qsizetype before = handled.size();
        server.writeDatagram(datagram, gateway, settings.port);
        return QTest::qWaitFor([&] { return handled.size() > before; }, 10000);
    };
    const QHostAddress computer(u"10.0.0.5"_s);

    QVERIFY(send(sealed("inet_block=10.0.0.5", 4, 10)));
    QVERIFY(send("inet_unblock=10.0.0.5"));
    QVERIFY(send(sealed("inet_unblock=10.0.0.5", 4, 10)));  // replayed
    QVERIFY(send(sealed("inet_unblock=10.0.0.5", 4, 9)));   // out of order
    QVERIFY(send(sealed("inet_unblock=10.0.0.5", 3, 99)));  // an earlier start
    QByteArray forged = sealed("inet_unblock=10.0.0.6", 4, 11);
    forged.replace("10.0.0.6", "10.0.0.5");
    QVERIFY(send(forged));
    QVERIFY(send(sealed("inet_unblock=10.0.0.5", 4, 12).chopped(1)));
    QVERIFY(!set.isAllowed(computer));
    QCOMPARE(agent.counts().unsealed, 6);

    QVERIFY(send(sealed("inet_unblock=10.0.0.5", 4, 13)));
    QVERIFY(set.isAllowed(computer));
    // A restarted server's first datagram carries its new start.
    QVERIFY(send(sealed("inet_block=10.0.0.5", 5, 1)));
    QVERIFY(!set.isAllowed(computer));
    QCOMPARE(agent.counts().applied, 3);
    QCOMPARE(agent.counts().unsealed, 6);
}

void TestZkGate::settingsAreRefusedForWhatWouldMisleadTheAgent_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("othersRead");
    QTest::addColumn<QString>("problem");  // empty: the file is taken
    const QString key = QString::fromLatin1(QByteArray(32, 'k').toBase64());
    const QString good = u"ServerAddress=192.168.0.10\nNft=/bin/true\n"_s;
    QTest::newRow("good, unsigned, readable by all") << good << true << QString();
    QTest::newRow("good, with the key, root's own")
        << good + u"Key="_s + key + u"\n"_s << false << QString();
    QTest::newRow("missing file") << QString() << false << u"is missing"_s;
    QTest::newRow("server no address")
        << u"ServerAddress=club-desk\nNft=/bin/true\n"_s << false << u"ServerAddress"_s;
    QTest::newRow("listen no address")
        << good + u"ListenAddress=eth0\n"_s << false << u"ListenAddress"_s;
    QTest::newRow("port out of range") << good + u"Port=70000\n"_s << false << u"Port"_s;
    QTest::newRow("port no number") << good + u"Port=dns\n"_s << false << u"Port"_s;
    QTest::newRow("key readable by others")
        << good + u"Key="_s + key + u"\n"_s << true << u"readable by others"_s;
    QTest::newRow("key too short") << good + u"Key=a2V5\n"_s << false << u"32 bytes"_s;
    QTest::newRow("nft no program")
        << u"ServerAddress=192.168.0.10\nNft=/nonexistent/nft\n"_s << false << u"Nft"_s;
}

void TestZkGate::settingsAreRefusedForWhatWouldMisleadTheAgent() {
    QFETCH(QString, text);
    QFETCH(bool, othersRead);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"zkgate.conf"_s);
    if (!text.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner;
        if (othersRead) {
            mode |= QFile::ReadOther;
        }
        QVERIFY(file.setPermissions(mode));
    }
    QString said;
    const std::optional<GateConfig> config = GateConfig::read(path, &said);
    if (problem.isEmpty()) {
        QVERIFY2(config, qPrintable(said));
        QCOMPARE(config->settings.serverAddress, QHostAddress(u"192.168.0.10"_s));
        QCOMPARE(config->settings.clubKey.has_value(), text.contains(u"Key="_s));
        QCOMPARE(config->leaseSeconds, AllowedSet::kDefaultLeaseSeconds);
    } else {
        QVERIFY(!config);
        QVERIFY2(said.contains(problem), qPrintable(said));
    }
}

QTEST_GUILESS_MAIN(TestZkGate)
#include "tst_zkgate.moc"

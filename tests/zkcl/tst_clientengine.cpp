// The club client's engine driven message by message, with a clock of the test's own.
#include "core/ClientEngine.h"
#include "core/KeptBill.h"
#include "core/SessionClock.h"
#include "protocol/Wire.h"
#include "zkcl/FakeSystem.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace zk;
using namespace zk::cl;
using namespace zk::cl::test;
using Mode = ClientView::Mode;

namespace {

// A fixed start for every Client's clock, so that the times the tests compare (costEnd, endsAt,
// the closing time) come out the same on every run; only wait moves the clock forward from here.
const QDateTime kNoon(QDate(2026, 12, 14), QTime(12, 0));

// One engine with everything it talks to. Members are built in declaration order, so system, sent
// and now already exist when the engine's constructor takes the system, the send callback that
// appends to sent, and announce(now).
struct Client {
    // Records what the engine asks the machine to do in acts; the tests join those entries with
    // '|' to compare them.
    FakeSystem system;
    // Each message the engine passes to its send callback, in order, until takeSent empties the
    // list.
    QStringList sent;
    // The test's own clock. receive, tick and announce all get this value, so the engine never
    // sees the real time.
    QDateTime now = kNoon;
    ClientEngine engine;

    // announce runs at once, so every new Client has already sent "restarting". A test that checks
    // later messages calls takeSent first to drop it.
    explicit Client(ClientOptions options = {})
        : engine(std::move(options), system, [this](const QString& b) { sent << b; }) {
        engine.announce(now);
    }

    // "v01." is what the link has already checked; the engine gets the rest.
    void hear(const QString& text) {
        // The current test time goes in with every message, so times the engine derives from a
        // message (endsAt after an order, for example) are counted from the clock as wait left it.
        engine.receive(DecodeMessage(QStringLiteral("v01.") + text), now);
    }
    // The messages arrive in list order and no time passes between them.
    void hearAll(const QStringList& texts) {
        for (const QString& t : texts) {
            hear(t);
        }
    }
    // One tick per simulated second rather than a single jump, so a timeout is seen at the exact
    // second it fires. In untouchedLogonScreenCloses, wait(19) and then wait(1) check the 20th
    // tick alone.
    void wait(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            now = now.addSecs(1);
            engine.tick(now);
        }
    }
    const ClientView& view() const { return engine.view(); }
    // Empties sent and returns all of it joined by '|'. With nothing sent the result is an empty
    // QString, which several tests compare against QString().
    QString takeSent() {
        const QString all = sent.join(u'|');
        sent.clear();
        return all;
    }
};

// Turns "key=value" strings into options. The key is everything before the first '=' and the value
// everything after it, so "scompnumber=7 VIP" gives the value "7 VIP".
ClientOptions optionsFrom(const QStringList& pairs) {
    ClientOptions o;
    for (const QString& p : pairs) {
        // QVERIFY returns from the function it sits in, and optionsFrom returns a value, so the
        // check runs inside a lambda that returns nothing. A refused option marks the test as
        // failed, but the loop goes on and the options are still returned.
        [&] {
            QVERIFY2(o.apply(p.section(u'=', 0, 0), p.section(u'=', 1)).isEmpty(), qPrintable(p));
        }();
    }
    return o;
}

}  // namespace

// Each test builds its own Client or Clients, so no state passes from one test to the next.
class TestClientEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsLockedAndAnnounces();
    // QtTest runs blockLetters once for each row that blockLetters_data adds; the other *_data
    // slots pair up with their tests the same way.
    void blockLetters_data();
    void blockLetters();
    void customerLogsOnOrdersAndStops();
    void logonScreensFollowTheServer();
    void untouchedLogonScreenCloses();
    void requestsAndActs_data();
    void requestsAndActs();
    void options_data();
    void options();
    void optionsSurviveARestart();
    void postpaidBillSurvivesARestart();
    void silentServer_data();
    void silentServer();
    void afterTheSessionEnds();
    void closingTime();
    void inputHeldAgainstTheLockEndsTheSession();
    void discounts_data();
    void discounts();
    void refusalLastsUntilTheNextQuestion();
    void serversTimeLeftCountsDown();
    void packetIsBoughtAtThePriceShown();
    void packetPriceThatIsNoSumIsIgnored_data();
    void packetPriceThatIsNoSumIsIgnored();
};

// The 'd' in sdefaultblock is what makes the starting lock black; the bare client further down
// locks without it. The computer name keeps its inner space.
void TestClientEngine::startsLockedAndAnnounces() {
    Client c(
        optionsFrom({QStringLiteral("sdefaultblock=kmd"), QStringLiteral("scompnumber=7 VIP")}));
    QCOMPARE(c.takeSent(), QStringLiteral("restarting"));
    QVERIFY(c.view().locked());
    QVERIFY(c.view().black);
    QCOMPARE(c.view().computerName, QStringLiteral("7 VIP"));
    // Without any options the client still locks.
    Client bare;
    QVERIFY(bare.view().locked() && !bare.view().black);
}

// The mode goes into the table as an int and is compared as an int. In these rows only 'd'
// blackens the screen: "kmtd" and "d" are black, while "k", "t", empty and unknown letters lock
// without black. A bare "blocked" unlocks. A keyword that merely starts with "blocked", or any
// value even "0", leaves the computer locked.
void TestClientEngine::blockLetters_data() {
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("black");
    const auto row = [](const char* name, QStringList m, Mode mode, bool black) {
        QTest::newRow(name) << m << int(mode) << black;
    };
    row("unblock", {QStringLiteral("blocked")}, Mode::Unlocked, false);
    row("all four", {QStringLiteral("blocked"), QStringLiteral("blocked=kmtd")}, Mode::Locked,
        true);
    row("black only", {QStringLiteral("blocked"), QStringLiteral("blocked=d")}, Mode::Locked, true);
    row("keyboard only", {QStringLiteral("blocked=k")}, Mode::Locked, false);
    row("tasks only", {QStringLiteral("blocked"), QStringLiteral("blocked=t")}, Mode::Locked,
        false);
    row("empty letters lock", {QStringLiteral("blocked"), QStringLiteral("blocked=")}, Mode::Locked,
        false);
    row("garbage letters lock", {QStringLiteral("blocked"), QStringLiteral("blocked=xyz")},
        Mode::Locked, false);
    row("unknown keyword keeps the lock", {QStringLiteral("blockedx")}, Mode::Locked, false);
    row("a value is never an unblock", {QStringLiteral("blocked=0")}, Mode::Locked, false);
}

// Every row starts from the client's starting lock and hears its messages in order; the last one
// decides the mode.
void TestClientEngine::blockLetters() {
    QFETCH(QStringList, messages);
    QFETCH(int, mode);
    Client c;
    c.hearAll(messages);
    QCOMPARE(int(c.view().mode), mode);
    QTEST(c.view().black, "black");
}

// The whole customer path: logon screen, failed and accepted logon, tariffs, price, order, the
// running session, and the stop that leads back to the account screen.
void TestClientEngine::customerLogsOnOrdersAndStops() {
    Client c;
    c.takeSent();
    // "blocked=t" followed by auth_gostate1 opens the logon screen, and the number after '='
    // becomes codeNumber.
    c.hearAll({QStringLiteral("blocked=t"), QStringLiteral("auth_gostate1=5")});
    QCOMPARE(c.view().mode, Mode::Logon);
    QCOMPARE(c.view().codeNumber, 5);

    // A "/" would shift the request's fields: it is refused and nothing is sent.
    c.engine.logOn(QStringLiteral("Alex"), QStringLiteral("a/b"), QStringLiteral("1234"));
    // The flag is cleared again by the server's next answer, which the check after the failure
    // below confirms.
    QVERIFY(c.view().slashRefused);
    QCOMPARE(c.takeSent(), QString());
    c.engine.logOn(QStringLiteral("Alex"), QStringLiteral("wrong"), QStringLiteral("1234"));
    // The three logOn arguments go out in order, joined by '/'.
    QCOMPARE(c.takeSent(), QStringLiteral("auth_query_state2=Alex/wrong/1234"));
    c.hear(QStringLiteral("auth_failedpass2=Incorrect name or password ..."));
    QCOMPARE(c.view().failure, QStringLiteral("Incorrect name or password ..."));
    QVERIFY(!c.view().slashRefused);
    // The server repeats nothing while the screens are up; a stray "blocked=t" changes nothing.
    c.hear(QStringLiteral("blocked=t"));
    QCOMPARE(c.view().mode, Mode::Logon);

    // The fields are balance, account name and account number, separated by '/'. The balance stays
    // text.
    c.hear(QStringLiteral("auth_gostate2=100/Alex/1001"));
    QCOMPARE(c.view().mode, Mode::Account);
    QCOMPARE(c.view().balance, QStringLiteral("100"));
    QCOMPARE(c.view().accountName, QStringLiteral("Alex"));
    QCOMPARE(c.view().accountNumber, QStringLiteral("1001"));
    QVERIFY(c.view().failure.isEmpty());
    // Only the tariff request is here: sent was emptied after logOn, so the account screen alone
    // triggered it.
    QCOMPARE(c.takeSent(), QStringLiteral("auth_querytarifs2"));
    // Tariff names split at '/' only, so the '-' in "Day-Morning packet" stays inside the name.
    c.hear(QStringLiteral("auth_rettarifs2=Day/Night/Day-Morning packet"));
    QCOMPARE(c.view().tariffs, QStringList({QStringLiteral("Day"), QStringLiteral("Night"),
                                            QStringLiteral("Day-Morning packet")}));

    c.engine.askCost(QStringLiteral("Day"), QStringLiteral("30"));
    QCOMPARE(c.takeSent(), QStringLiteral("auth_querycosttime2=Day/30"));
    // The reply carries start, end and discount. Each time is year-month-day-hour-minute-second
    // joined by '-', and single digits are accepted.
    c.hear(QStringLiteral("auth_retcosttime2=2026-12-14-12-0-0/2026-12-14-12-30-0/0"));
    QCOMPARE(c.view().costEnd, QDateTime(QDate(2026, 12, 14), QTime(12, 30)));
    c.engine.order(QStringLiteral("Day"), QStringLiteral("30"));
    QCOMPARE(c.takeSent(), QStringLiteral("auth_ordergo2=Day/30"));
    // Two seconds pass before the session starts, which lets the check below tell endsAt apart
    // from costEnd.
    c.wait(2);
    c.hearAll({QStringLiteral("auth_gostate3"), QStringLiteral("blocked")});
    QCOMPARE(c.view().mode, Mode::Unlocked);
    QVERIFY(c.view().ownSession);
    // endsAt is counted from when the session starts, not taken from the quoted end: 12:00:02 plus
    // 1800 s gives 12:30:02, while costEnd is 12:30:00.
    QCOMPARE(c.view().endsAt, c.now.addSecs(30 * 60));

    c.engine.stopSession();
    QCOMPARE(c.takeSent(), QStringLiteral("auth_orderstop3"));
    c.hear(QStringLiteral("auth_orderstopok"));
    QVERIFY(c.view().locked());
    // The new balance, 70, replaces 100, and because the session is over, ownSession is false
    // again.
    c.hear(QStringLiteral("auth_gostate2=70/Alex/1001"));
    QCOMPARE(c.view().mode, Mode::Account);
    QCOMPARE(c.view().balance, QStringLiteral("70"));
    QVERIFY(!c.view().ownSession);
}

// Server-driven screens: an account message during a session, a logon message after it, and the
// customer leaving the account screen.
void TestClientEngine::logonScreensFollowTheServer() {
    Client c;
    // A logon screen is never opened over a running session, and an operator's session has no
    // stop button.
    c.hearAll({QStringLiteral("blocked"), QStringLiteral("auth_gostate1=0"),
               QStringLiteral("auth_gostate2=5/Bob/1")});
    // The account message arrived while the computer was unlocked, so the mode stays Unlocked.
    // Nobody ordered from this client, so the session is not its own.
    QCOMPARE(c.view().mode, Mode::Unlocked);
    QVERIFY(!c.view().ownSession);
    c.engine.stopSession();
    QVERIFY(!c.takeSent().contains(QStringLiteral("auth_orderstop3")));
    // The server's lock closes the screens when its own wait is over.
    c.hearAll({QStringLiteral("blocked=t"), QStringLiteral("auth_gostate1=99")});
    // The test expects 99 to be ignored here, leaving codeNumber at 0, until blocked=km takes the
    // client to Locked.
    QCOMPARE(c.view().codeNumber, 0);
    c.hear(QStringLiteral("blocked=km"));
    QCOMPARE(c.view().mode, Mode::Locked);
    // The customer leaves the account screen.
    c.hearAll({QStringLiteral("auth_gostate1=0"), QStringLiteral("auth_gostate2=5/Bob/1")});
    c.takeSent();
    // leave sends auth_gostate0 and locks at once, without waiting for the server to answer.
    c.engine.leave();
    QCOMPARE(c.takeSent(), QStringLiteral("auth_gostate0"));
    QCOMPARE(c.view().mode, Mode::Locked);
}

// Logon screen limit 30 s, account screen limit 20 s without an order. 29 ticks keep the logon
// screen, and the account message restarts the count: 19 ticks keep the account screen, the 20th
// locks it and tells the server with auth_gostate0.
void TestClientEngine::untouchedLogonScreenCloses() {
    Client c(optionsFrom(
        {QStringLiteral("nauthorizesecs=30"), QStringLiteral("nauthorizednotordersecs=20")}));
    c.hearAll({QStringLiteral("blocked=t"), QStringLiteral("auth_gostate1=0")});
    c.takeSent();
    c.wait(29);
    QCOMPARE(c.view().mode, Mode::Logon);
    c.hear(QStringLiteral("auth_gostate2=5/Bob/1"));
    c.takeSent();
    c.wait(19);
    QCOMPARE(c.view().mode, Mode::Account);
    c.wait(1);
    QCOMPARE(c.view().mode, Mode::Locked);
    QCOMPARE(c.takeSent(), QStringLiteral("auth_gostate0"));
}

// Three columns: the message heard, what goes back to the server, and what the system records.
// Each row is named after its message.
void TestClientEngine::requestsAndActs_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("acts");
    const auto row = [](const char* m, const char* sent, const char* acts) {
        QTest::newRow(m) << QString::fromLatin1(m) << QString::fromLatin1(sent)
                         << QString::fromLatin1(acts);
    };
    row("ping=0", "pinganswer", "");
    row("ping=1", "pinganswer", "");
    row("gethardware", "RetGetHardware=CPU=Test;", "");
    row("getextendedinfo", "RetGetextendedinfo=Debian 12/3.7.2103.0/1 GB/2 GB", "");
    // The expected answer lists the path with backslashes.
    row("gettaskslist", "RetTasksList=\\usr\\bin\\game", "");
    row("killtask=hl.exe", "", "kill hl.exe");
    row("restart", "", "reboot");
    row("shutdown", "", "poweroff");
    // The date and time fields are written out zero-padded: 9/5/7 becomes 09:05:07. A month of 13
    // or text that is not a date records nothing.
    row("settime=2026/12/14/9/5/7", "", "clock 2026-12-14T09:05:07");
    row("settime=2026/13/14/9/5/7", "", "");
    row("settime=garbage", "", "");
    // A sound name is played only as a bare keyword; with a value the same name does nothing.
    row("zkcl_5minsleft_eng.wav", "", "sound zkcl_5minsleft_eng.wav");
    row("zkcl_5minsleft_eng.wav=1", "", "");
    row("shellmode=RunPad1", "", "");
    // uninstall records both acts, uninstall first and then quit 64; closeclient records only quit
    // 64.
    row("uninstall", "", "uninstall|quit 64");
    row("closeclient", "", "quit 64");
    row("somethingnew=1", "", "");
    row("opt.unknown=1", "", "");
}

// Beyond the answer and the acts, every row checks that the client is still locked, so no request
// in the table unlocks it.
void TestClientEngine::requestsAndActs() {
    QFETCH(QString, message);
    QFETCH(QString, sent);
    QFETCH(QString, acts);
    Client c;
    c.takeSent();
    c.hear(message);
    QCOMPARE(c.takeSent(), sent);
    QCOMPARE(c.system.acts.join(u'|'), acts);
    QVERIFY(c.view().locked());
}

// Rows are named key=value. Minute and second counts must be whole numbers within a range:
// negatives, 1000000000 and words are refused, while zero is taken. sdefaultblock takes an empty
// string but not an unknown letter such as 'q'. timestop takes a time with or without seconds, but
// not hour 25. A message may contain '/'.
void TestClientEngine::options_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("taken");
    const auto row = [](const char* k, const char* v, bool taken) {
        QTest::addRow("%s=%s", k, v) << QString::fromLatin1(k) << QString::fromLatin1(v) << taken;
    };
    row("nautoblockminuts", "15", true);
    row("nautoblockminuts", "-5", false);
    row("nautoblockminuts", "1000000000", false);
    row("nautoblockminuts", "ten", false);
    row("nautorestartwhenstopsec", "1000000000", false);
    row("nautorestartwhenstopsec", "0", true);
    row("susesounds", "3", false);
    row("sautoblock", "yes", false);
    row("sdefaultblock", "", true);
    row("sdefaultblock", "kmq", false);
    row("timestop", "23:30:00", true);
    row("timestop", "23:30", true);
    row("timestop", "25:00:00", false);
    row("scompfreemessage", "Free / welcome", true);
}

// A refused value must name its key in the problem text and leave these three fields as they were
// before the call.
void TestClientEngine::options() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, taken);
    ClientOptions o;
    const ClientOptions before = o;
    const QString problem = o.apply(key, value);
    QCOMPARE(problem.isEmpty(), taken);
    if (!taken) {
        QVERIFY(problem.contains(key));
        QCOMPARE(o.autoBlockMinutes, before.autoBlockMinutes);
        QCOMPARE(o.autoRestartSeconds, before.autoRestartSeconds);
        QCOMPARE(o.defaultBlock, before.defaultBlock);
    }
}

// Each optionsChanged saves every option to an ini file. The braces end the first client before
// the file is read back.
void TestClientEngine::optionsSurviveARestart() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.ini"));
    {
        Client c;
        QObject::connect(&c.engine, &ClientEngine::optionsChanged, [&] {
            QSettings store(path, QSettings::IniFormat);
            // store is a local, so the file is written when it goes out of scope at the end of
            // each call.
            c.engine.options().save(store);
        });
        // The "opt." prefix sets options over the wire. The refused -1 leaves autoBlockMinutes at
        // its default after loading, and the non-Latin message text has to survive the ini round
        // trip unchanged.
        c.hearAll({QStringLiteral("opt.scompnumber=12"), QStringLiteral("opt.sdefaultblock=kd"),
                   QStringLiteral("opt.nautoblockminuts=-1"),
                   QStringLiteral("opt.timestop=22:15:00"),
                   QStringLiteral("opt.scompfreemessage=Привет, free")});
    }
    const QSettings store(path, QSettings::IniFormat);
    const ClientOptions o = ClientOptions::load(store);
    QCOMPARE(o.computerName, QStringLiteral("12"));
    QCOMPARE(o.ownBlock(), QStringLiteral("kd"));
    QCOMPARE(o.autoBlockMinutes, ClientOptions().autoBlockMinutes);
    QCOMPARE(o.timeStopAt, QTime(22, 15));
    QCOMPARE(o.freeMessage, QStringLiteral("Привет, free"));
    // The restarted client comes back locked the way the options say.
    Client again(o);
    // Loaded options alone bring the 'd' lock back, so the new client starts black.
    QVERIFY(again.view().locked() && again.view().black);
}

// KeptBill ties a file to the engine, so a post-paid bill outlives a crash and is removed once a
// new session starts.
void TestClientEngine::postpaidBillSurvivesARestart() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state/bill"));
    // Lines are split at CRLF. The blank line stays as an empty entry, and the closing CRLF adds
    // no entry.
    const QStringList bill{QStringLiteral("Time = 2.00 $"), QString(),
                           QStringLiteral("To pay: 2.00 $")};
    {
        Client c;
        const KeptBill kept(path, c.engine);
        QVERIFY(c.view().lastBill.isEmpty());
        // The second zk_session field, 1, marks the session as post-paid; the third client below
        // uses 0 and keeps no bill.
        c.hearAll({QStringLiteral("blocked"), QStringLiteral("zk_session=9000/1"),
                   QStringLiteral("infofull=Time = 2.00 $\r\n\r\nTo pay: 2.00 $\r\n"),
                   QStringLiteral("blocked=km")});
        QCOMPARE(c.view().lastBill, bill);
    }
    // The client falls and starts again, locked: the bill shows until the next session starts.
    {
        Client again;
        const KeptBill kept(path, again.engine);
        QCOMPARE(again.view().lastBill, bill);
        again.hear(QStringLiteral("blocked=km"));
        // The bill still shows after the stop message's time has passed; only the next session
        // clears it.
        again.wait(ClientEngine::kStopMessageSeconds + 1);
        QCOMPARE(again.view().lastBill, bill);
        again.hear(QStringLiteral("blocked"));
        QVERIFY(again.view().lastBill.isEmpty());
    }
    {
        Client third;
        const KeptBill kept(path, third.engine);
        QVERIFY(third.view().lastBill.isEmpty());
        // A session paid in advance leaves no bill to keep.
        third.hearAll({QStringLiteral("blocked"), QStringLiteral("zk_session=600/0"),
                       QStringLiteral("infofull=Time = 1.00 $"), QStringLiteral("blocked=km")});
        QVERIFY(third.view().lastBill.isEmpty());
    }
    // The file is removed, not just emptied.
    QVERIFY(!QFile::exists(path));
}

// With auto-block on and no sessions without the server, 5 minutes is 300 s: 299 s of silence
// leave the computer open and the 300th second locks it. With zero minutes the lock waits for the
// link to count as lost, which these rows place at 20 s. Either option switched the other way
// keeps an hour of silence open.
void TestClientEngine::silentServer_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("silentSeconds");
    QTest::addColumn<bool>("locked");
    const QString off = QStringLiteral("dosessionwithoutserver=0");
    const QString on = QStringLiteral("dosessionwithoutserver=1");
    const QString block = QStringLiteral("sautoblock=1");
    const QString five = QStringLiteral("nautoblockminuts=5");
    QTest::newRow("auto block, before the minutes")
        << QStringList{off, block, five} << 299 << false;
    QTest::newRow("auto block, at the minutes") << QStringList{off, block, five} << 300 << true;
    QTest::newRow("auto block, zero minutes waits for the link")
        << QStringList{off, block, QStringLiteral("nautoblockminuts=0")} << 19 << false;
    QTest::newRow("auto block, zero minutes, link lost")
        << QStringList{off, block, QStringLiteral("nautoblockminuts=0")} << 20 << true;
    QTest::newRow("session without server keeps it")
        << QStringList{on, block, five} << 3600 << false;
    QTest::newRow("no auto block keeps it") << QStringList{off, five} << 3600 << false;
}

// A bare "blocked" unlocks, and after that the server says nothing at all.
void TestClientEngine::silentServer() {
    QFETCH(QStringList, options);
    QFETCH(int, silentSeconds);
    QFETCH(bool, locked);
    Client c(optionsFrom(options));
    c.hear(QStringLiteral("blocked"));
    c.wait(silentSeconds);
    QCOMPARE(c.view().locked(), locked);
}

// The lock arrives at second 10. wait(1), wait(kStopMessageSeconds) and wait(60 -
// kStopMessageSeconds - 2) bring the clock to 59 s after it, with no act yet; the next tick, 60 s
// after the lock, reboots once, and 100 more seconds add nothing.
void TestClientEngine::afterTheSessionEnds() {
    Client c(optionsFrom(
        {QStringLiteral("dosessionwithoutserver=1"), QStringLiteral("scompstopmessage=Time is up"),
         QStringLiteral("scompfreemessage=Free"), QStringLiteral("sautorestartwhenstop=1"),
         QStringLiteral("nautorestartwhenstopsec=60")}));
    c.hear(QStringLiteral("blocked"));
    c.wait(10);
    c.hear(QStringLiteral("blocked=km"));
    c.wait(1);
    QCOMPARE(c.view().message, QStringLiteral("Time is up"));
    c.wait(ClientEngine::kStopMessageSeconds);
    QCOMPARE(c.view().message, QStringLiteral("Free"));
    c.wait(60 - ClientEngine::kStopMessageSeconds - 2);
    QVERIFY(c.system.acts.isEmpty());
    c.wait(1);
    QCOMPARE(c.system.acts, QStringList{QStringLiteral("reboot")});
    c.wait(100);
    QCOMPARE(c.system.acts.size(), 1);

    // A customer's own order ends by itself when the server is gone, even with sessions allowed
    // to go on without it.
    Client own(optionsFrom({QStringLiteral("dosessionwithoutserver=1")}));
    own.hearAll({QStringLiteral("blocked=t"), QStringLiteral("auth_gostate1=0"),
                 QStringLiteral("auth_gostate2=100/Alex/1001")});
    own.engine.askCost(QStringLiteral("Day"), QStringLiteral("1"));
    own.hear(QStringLiteral("auth_retcosttime2=2026-12-14-12-0-0/2026-12-14-12-1-0/0"));
    own.engine.order(QStringLiteral("Day"), QStringLiteral("1"));
    own.hear(QStringLiteral("auth_gostate3"));
    own.wait(59);
    QVERIFY(!own.view().locked());
    own.wait(1);
    QVERIFY(own.view().locked());
}

// The clock starts at 12:00:00, so 29 ticks reach 12:00:29 and the 30th reaches the 12:00:30 stop.
// Closing time is flagged but does not lock the computer.
void TestClientEngine::closingTime() {
    Client c(optionsFrom({QStringLiteral("stimestop=1"), QStringLiteral("timestop=12:00:30"),
                          QStringLiteral("dosessionwithoutserver=1")}));
    c.hear(QStringLiteral("blocked"));
    c.wait(29);
    QVERIFY(!c.view().closingTime);
    c.wait(1);
    QVERIFY(c.view().closingTime);
    QVERIFY(!c.view().locked());
}

// While the computer is locked, a report that input is held elsewhere is passed to the server and
// ends the session on the machine.
void TestClientEngine::inputHeldAgainstTheLockEndsTheSession() {
    Client c;
    c.takeSent();
    c.engine.inputHeldElsewhere();
    QCOMPARE(c.takeSent(), wire::assign(wire::kRetInfo) + ClientEngine::kInputHeldElsewhere);
    QCOMPARE(c.system.acts, QStringList{QStringLiteral("end session")});

    // A late report after the server freed the computer ends nothing.
    c.system.acts.clear();
    c.hear(QStringLiteral("blocked"));
    c.engine.inputHeldElsewhere();
    QCOMPARE(c.takeSent(), QString());
    QVERIFY(c.system.acts.isEmpty());
}

// The account's fourth field is the discount. It is 0 when missing, not a number or negative, and
// capped at 100, so 150 gives 100. The cost reply's discount goes through the same checks on its
// own: 20 stays 20 even though the account said 150.
void TestClientEngine::discounts_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<int>("discount");
    QTest::addColumn<int>("costDiscount");
    const auto row = [](const char* name, const char* account, const char* cost, int discount,
                        int costDiscount) {
        QTest::newRow(name) << QString::fromLatin1(account) << QString::fromLatin1(cost) << discount
                            << costDiscount;
    };
    row("both", "100/Alex/1001/15", "15", 15, 15);
    row("none sent", "100/Alex/1001", "", 0, 0);
    row("no number", "100/Alex/1001/ten", "x", 0, 0);
    row("below none", "100/Alex/1001/-5", "-5", 0, 0);
    row("above all", "100/Alex/1001/150", "20", 100, 20);
}

void TestClientEngine::discounts() {
    QFETCH(QString, account);
    QFETCH(QString, cost);
    Client c;
    c.hearAll({QStringLiteral("blocked=t"), QStringLiteral("auth_gostate1=0"),
               QStringLiteral("auth_gostate2=") + account});
    c.engine.askCost(QStringLiteral("Day"), QStringLiteral("30"));
    c.hear(QStringLiteral("auth_retcosttime2=2026-12-14-12-0-0/2026-12-14-12-30-0/") + cost);
    QTEST(c.view().discount, "discount");
    QTEST(c.view().costDiscount, "costDiscount");
}

// zk_refused carries reason/value/text. The text may contain '/', so everything after the second
// '/' stays in it whole.
void TestClientEngine::refusalLastsUntilTheNextQuestion() {
    Client c;
    using Refusal = ClientView::Refusal;
    // Not on the logon screen: there is nothing there it could answer.
    c.hearAll({QStringLiteral("blocked=t"), QStringLiteral("auth_gostate1=0"),
               QStringLiteral("zk_refused=money//No money")});
    QCOMPARE(c.view().refusal, Refusal());
    c.hearAll({QStringLiteral("auth_gostate2=100/Alex/1001/0"),
               QStringLiteral("zk_refused=minimum/5.00/Below the least: 5.00 / sum"),
               QStringLiteral("auth_gostate2=100/Alex/1001/0")});
    const Refusal minimum{QStringLiteral("minimum"), QStringLiteral("5.00"),
                          QStringLiteral("Below the least: 5.00 / sum")};
    QCOMPARE(c.view().refusal, minimum);
    c.engine.askCost(QStringLiteral("Day"), QStringLiteral("5"));
    QCOMPARE(c.view().refusal, Refusal());
    c.hear(QStringLiteral("zk_refused=money//No money"));
    QCOMPARE(c.view().refusal.reason, QStringLiteral("money"));
    c.engine.order(QStringLiteral("Day"), QStringLiteral("5"));
    QCOMPARE(c.view().refusal, Refusal());
    c.hear(QStringLiteral("zk_refused=tariff//"));
    c.engine.leave();
    QCOMPARE(c.view().refusal, Refusal());
}

// zk_session gives the seconds left and a post-paid flag: 120 heard, 30 ticks later 90 are left.
void TestClientEngine::serversTimeLeftCountsDown() {
    Client c(optionsFrom({QStringLiteral("dosessionwithoutserver=1")}));
    c.hearAll({QStringLiteral("zk_session=120/0"), QStringLiteral("blocked")});
    c.wait(30);
    QCOMPARE(SessionClock::of(c.view(), c.now).seconds, 90);
    QVERIFY(SessionClock::of(c.view(), c.now).left);
    // Money added: the next word of the server counts.
    c.hear(QStringLiteral("zk_session=600/0"));
    QCOMPARE(SessionClock::of(c.view(), c.now).seconds, 600);
    // "No session" waits for the lock that comes with it; garbage changes nothing.
    c.hearAll({QStringLiteral("zk_session="), QStringLiteral("zk_session=soon/0")});
    QCOMPARE(SessionClock::of(c.view(), c.now).seconds, 600);
    // An operator's session goes on without the server as the options say, past its end too.
    c.wait(700);
    QVERIFY(!c.view().locked());
    QCOMPARE(SessionClock::of(c.view(), c.now).text(), QStringLiteral("0:00"));

    // A post-paid session shows the time it has run; the lock keeps its bill, the next session
    // clears it.
    Client post;
    // With the post-paid flag set, the clock counts up from the start: 60 ticks show 60 s used.
    post.hearAll({QStringLiteral("blocked"), QStringLiteral("zk_session=9000/1"),
                  QStringLiteral("infofull=Time = 2.00 $\r\nTo pay: 2.00 $\r\n")});
    post.wait(60);
    QVERIFY(!SessionClock::of(post.view(), post.now).left);
    QCOMPARE(SessionClock::of(post.view(), post.now).seconds, 60);
    post.hearAll({QStringLiteral("zk_session="), QStringLiteral("blocked=km")});
    QCOMPARE(post.view().lastBill,
             QStringList({QStringLiteral("Time = 2.00 $"), QStringLiteral("To pay: 2.00 $")}));
    post.hearAll({QStringLiteral("zk_session=600/0"), QStringLiteral("blocked")});
    QVERIFY(post.view().lastBill.isEmpty());
}

// A packet is bought for the price the server quoted rather than for a number of minutes.
void TestClientEngine::packetIsBoughtAtThePriceShown() {
    Client c;
    c.hearAll({QStringLiteral("blocked=t"), QStringLiteral("auth_gostate1=0"),
               QStringLiteral("auth_gostate2=100/Alex/1001/10"),
               QStringLiteral("auth_rettarifs2=Day/Day-all day"),
               QStringLiteral("zk_packets=Day-all day")});
    QCOMPARE(c.view().packets, QStringList{QStringLiteral("Day-all day")});
    c.takeSent();
    // Nothing to buy before the server named the price.
    c.engine.buyPacket();
    QCOMPARE(c.takeSent(), QString());

    // Asking about a packet sends no minutes, leaving a trailing '/'.
    c.engine.askCost(QStringLiteral("Day-all day"), QString());
    QCOMPARE(c.takeSent(), QStringLiteral("auth_querycosttime2=Day-all day/"));
    // A fourth field, the price, follows the discount, and buyPacket sends it back in place of the
    // minutes.
    c.hear(QStringLiteral("auth_retcosttime2=2026-12-14-0-0-0/2026-12-15-0-0-0/10/8.10"));
    QCOMPARE(c.view().costFor, QStringLiteral("Day-all day"));
    QCOMPARE(c.view().costStart, QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    QCOMPARE(c.view().costEnd, QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
    QCOMPARE(c.view().costDiscount, 10);
    QCOMPARE(c.view().costPrice, QStringLiteral("8.10"));
    c.engine.buyPacket();
    QCOMPARE(c.takeSent(), QStringLiteral("auth_ordergo2=Day-all day/8.10"));

    // The packet runs until its window ends, which the server's time left says, not the window's
    // length from now.
    c.hearAll({QStringLiteral("auth_gostate3"), QStringLiteral("blocked")});
    QCOMPARE(c.view().mode, Mode::Unlocked);
    QVERIFY(c.view().ownSession);
    // endsAt stays unset until the server's time left arrives: 43200 s is 12 hours from now, while
    // the quoted window runs 24 hours.
    QVERIFY(!c.view().endsAt.isValid());
    c.hear(QStringLiteral("zk_session=43200/0"));
    QCOMPARE(c.view().endsAt, c.now.addSecs(43200));
    // The lock forgets the packets and the price.
    c.hear(QStringLiteral("blocked=km"));
    QVERIFY(c.view().packets.isEmpty());
    QVERIFY(c.view().costPrice.isEmpty());
}

// Prices that are not a plain sum with at most two decimals: a comma, three decimals, a sign, an
// exponent, a currency mark, a word.
void TestClientEngine::packetPriceThatIsNoSumIsIgnored_data() {
    QTest::addColumn<QString>("price");
    for (const char* price : {"8,10", "8.101", "-8", "1e3", "8 $", "ParamNotExists"}) {
        QTest::newRow(price) << QString::fromLatin1(price);
    }
}

void TestClientEngine::packetPriceThatIsNoSumIsIgnored() {
    QFETCH(QString, price);
    Client c;
    c.hearAll({QStringLiteral("blocked=t"), QStringLiteral("auth_gostate1=0"),
               QStringLiteral("auth_gostate2=100/Alex/1001/0"),
               QStringLiteral("zk_packets=Day-all day")});
    c.engine.askCost(QStringLiteral("Day-all day"), QString());
    c.takeSent();
    // The price goes back with the order as the most the customer agreed to pay.
    c.hear(QStringLiteral("auth_retcosttime2=2026-12-14-0-0-0/2026-12-15-0-0-0/0/") + price);
    // The whole reply is dropped, not just its price: costEnd stays unset and buyPacket sends
    // nothing.
    QVERIFY(!c.view().costEnd.isValid());
    c.engine.buyPacket();
    QCOMPARE(c.takeSent(), QString());
}

// Runs the tests with a QCoreApplication and no GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestClientEngine)
#include "tst_clientengine.moc"

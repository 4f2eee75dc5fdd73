// The logon dialog remembers names and servers in the per-user settings file.
#include "options/LogonMemory.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zk;

// Each test works on a settings file in one temporary directory; init deletes it, so every test
// starts with no file at all.
class TestLogonMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void firstRunOffersManagerAndOperator();
    void userRules_data();
    void userRules();
    void serverRules_data();
    void serverRules();
    void settingsAreOnlyWrittenOnceCreated();
    void connectHelpFlagIsPerUser();
    void hostileNamesStayValues();

private:
    QTemporaryDir dir_;
    QString path() const { return dir_.filePath(QStringLiteral("Zelkar3/Zelkar3.conf")); }
};

void TestLogonMemory::init() {
    QFile::remove(path());
}

// On first run there are five user slots, offering manager and operator then three empty ones, and
// three empty server slots. A remembered name is the first offer at the next prepare.
void TestLogonMemory::firstRunOffersManagerAndOperator() {
    ZkRegistry registry(path());
    LogonMemory memory(registry);
    memory.prepare();
    QCOMPARE(memory.users(), (QStringList{QStringLiteral("manager"), QStringLiteral("operator"),
                                          QString(), QString(), QString()}));
    QCOMPARE(memory.servers(), (QStringList{QString(), QString(), QString()}));
    memory.rememberUser(QStringLiteral("op1"));
    memory.prepare();
    QCOMPARE(memory.users().first(), QStringLiteral("op1"));
}

// A name already listed swaps places with the first entry. The match ignores case, but the typed
// spelling is what gets stored: "U3" takes slot 1 and u1 moves to slot 3. A new name goes in front
// and pushes u5 out, and an empty name changes nothing.
void TestLogonMemory::userRules_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("after");
    const QStringList before{QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("u3"),
                             QStringLiteral("u4"), QStringLiteral("u5")};
    QTest::newRow("first: nothing") << QStringLiteral("u1") << before;
    QTest::newRow("fourth swaps with first")
        << QStringLiteral("u4")
        << QStringList{QStringLiteral("u4"), QStringLiteral("u2"), QStringLiteral("u3"),
                       QStringLiteral("u1"), QStringLiteral("u5")};
    QTest::newRow("other case counts, typed spelling wins")
        << QStringLiteral("U3")
        << QStringList{QStringLiteral("U3"), QStringLiteral("u2"), QStringLiteral("u1"),
                       QStringLiteral("u4"), QStringLiteral("u5")};
    QTest::newRow("new pushes the rest down")
        << QStringLiteral("new")
        << QStringList{QStringLiteral("new"), QStringLiteral("u1"), QStringLiteral("u2"),
                       QStringLiteral("u3"), QStringLiteral("u4")};
    QTest::newRow("empty changes nothing") << QString() << before;
}

void TestLogonMemory::userRules() {
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    ZkRegistry registry(path());
    // Without create, the writes below would be dropped; see settingsAreOnlyWrittenOnceCreated.
    registry.create();
    for (int n = 1; n <= 5; ++n) {
        registry.RegWriteString(QStringLiteral("Logon_user%1").arg(n),
                                QStringLiteral("u%1").arg(n));
    }
    LogonMemory memory(registry);
    memory.rememberUser(typed);
    QCOMPARE(memory.users(), after);
}

// Servers follow the same rules over three slots, including the case-insensitive match: "S2"
// replaces s2 and swaps with s1.
void TestLogonMemory::serverRules_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("second swaps with first, third untouched")
        << QStringLiteral("S2")
        << QStringList{QStringLiteral("S2"), QStringLiteral("s1"), QStringLiteral("s3")};
    QTest::newRow("third swaps with first")
        << QStringLiteral("s3")
        << QStringList{QStringLiteral("s3"), QStringLiteral("s2"), QStringLiteral("s1")};
    QTest::newRow("new pushes the rest down")
        << QStringLiteral("host:5433")
        << QStringList{QStringLiteral("host:5433"), QStringLiteral("s1"), QStringLiteral("s2")};
}

void TestLogonMemory::serverRules() {
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    ZkRegistry registry(path());
    registry.create();
    for (int n = 1; n <= 3; ++n) {
        registry.RegWriteString(QStringLiteral("Logon_server%1").arg(n),
                                QStringLiteral("s%1").arg(n));
    }
    LogonMemory memory(registry);
    memory.rememberServer(typed);
    QCOMPARE(memory.servers(), after);
}

// Before create, writes are dropped and no file appears. A missing string reads as empty and a
// missing integer as -1. A write made before create is still absent after it. A string stored
// under a key makes an integer read of that key give -1.
void TestLogonMemory::settingsAreOnlyWrittenOnceCreated() {
    ZkRegistry registry(path());
    registry.RegWriteString(QStringLiteral("Logon_user1"), QStringLiteral("x"));
    registry.RegWriteInteger(QStringLiteral("Lng"), 2);
    QVERIFY(!registry.exists());
    QCOMPARE(registry.RegReadString(QStringLiteral("Logon_user1")), QString());
    QCOMPARE(registry.RegReadInteger(QStringLiteral("Lng")), -1);
    registry.create();
    QCOMPARE(registry.RegReadInteger(QStringLiteral("Lng")), -1);
    registry.RegWriteInteger(QStringLiteral("Lng"), 2);
    QCOMPARE(registry.RegReadInteger(QStringLiteral("Lng")), 2);
    registry.RegWriteString(QStringLiteral("Lng"), QStringLiteral("two"));
    QCOMPARE(registry.RegReadInteger(QStringLiteral("Lng")), -1);
}

// Suppressing the connect help for one user leaves it showing for the others.
void TestLogonMemory::connectHelpFlagIsPerUser() {
    ZkRegistry registry(path());
    LogonMemory memory(registry);
    memory.prepare();
    memory.suppressConnectHelp(QStringLiteral("operator"));
    QVERIFY(memory.connectHelpSuppressed(QStringLiteral("operator")));
    QVERIFY(!memory.connectHelpSuppressed(QStringLiteral("manager")));
}

// The name is full of separators, quotes, brackets and Cyrillic. It must come back unchanged, and
// its suppression must not spill onto "a", the part before its first '/'.
void TestLogonMemory::hostileNamesStayValues() {
    ZkRegistry registry(path());
    LogonMemory memory(registry);
    memory.prepare();
    const QString name = QStringLiteral("a/b\\c=d;[e] \"Ёж\" 'x'");
    memory.rememberUser(name);
    memory.suppressConnectHelp(name);
    QCOMPARE(memory.users().first(), name);
    QVERIFY(memory.connectHelpSuppressed(name));
    QVERIFY(!memory.connectHelpSuppressed(QStringLiteral("a")));
}

QTEST_GUILESS_MAIN(TestLogonMemory)
#include "tst_logonmemory.moc"

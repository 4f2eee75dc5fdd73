/*
 * Tests isClubClientName on process names. A name counts when it contains zkcl.exe or zkwatch.exe,
 * with letters compared regardless of case.
 */
#include "zkkill/ClubClientName.h"

#include <QTest>

class TestClubClientName : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recognisesTheClient_data();
    void recognisesTheClient();
};

void TestClubClientName::recognisesTheClient_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("clubClient");
    QTest::newRow("client") << QByteArray("zkcl.exe") << true;
    QTest::newRow("watchdog") << QByteArray("zkwatch.exe") << true;
    QTest::newRow("capitals") << QByteArray("ZKCL.EXE") << true;
    QTest::newRow("mixed case") << QByteArray("ZkWatch.Exe") << true;
    // Text before or after the name, a path included, does not matter, because the name is
    // searched for rather than matched whole.
    QTest::newRow("prefix") << QByteArray("old-zkcl.exe") << true;
    QTest::newRow("suffix") << QByteArray("zkwatch.exe.bak") << true;
    QTest::newRow("path") << QByteArray("/opt/club/ZKCL.exe") << true;
    // The whole extension is needed: a name with the extension cut short, with another character
    // for the dot, or with no extension does not count.
    QTest::newRow("cut short") << QByteArray("zkcl.ex") << false;
    QTest::newRow("no dot") << QByteArray("zkcl_exe") << false;
    QTest::newRow("without extension") << QByteArray("zkwatch") << false;
    QTest::newRow("this tool") << QByteArray("zkkill") << false;
    // An empty name never counts.
    QTest::newRow("empty") << QByteArray() << false;
    // U+212A KELVIN SIGN folds to 'k' under Unicode rules, but is not the letter K.
    QTest::newRow("look-alike letter") << QByteArray(
                                              "z\xE2\x84\xAA"
                                              "cl.exe")
                                       << false;
}

void TestClubClientName::recognisesTheClient() {
    QFETCH(QByteArray, name);
    QFETCH(bool, clubClient);
    QCOMPARE(zk::isClubClientName(name.toStdString()), clubClient);
}

QTEST_GUILESS_MAIN(TestClubClientName)
#include "tst_clubclientname.moc"

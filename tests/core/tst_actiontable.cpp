// The action table decides what the operator may do: these are the rules the menu relies on.
#include "ActionTable.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zk;

class TestActionTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initialFlags_data();
    void initialFlags();
    void rightsAreGrantedAndRevoked();
    void namesAreExactAndUnknownOnesDoNothing();
    void handlersRunEvenWhenNotAllowed();
};

void TestActionTable::initialFlags_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("log on") << QStringLiteral("evLogon") << true;
    QTest::newRow("log off starts disabled") << QStringLiteral("evLogout") << false;
    QTest::newRow("internal event") << QStringLiteral("evRedrawComps") << true;
    QTest::newRow("right not yet granted") << QStringLiteral("fnCompStart") << false;
    QTest::newRow("last sessions never") << QStringLiteral("fnLastSessions") << false;
}

void TestActionTable::initialFlags() {
    QFETCH(QString, name);
    QFETCH(bool, allowed);
    ActionTable table;
    QCOMPARE(table.entries().size(), size_t(28));
    QCOMPARE(table.ActionAllowed(name), allowed);
}

void TestActionTable::rightsAreGrantedAndRevoked() {
    ActionTable table;
    QSignalSpy changed(&table, &ActionTable::actionsChanged);
    table.GrantAction(QStringLiteral("fnCompStart"));
    table.GrantAction(QStringLiteral("fnLastSessions"));
    QVERIFY(table.ActionAllowed(QStringLiteral("fnCompStart")));
    QVERIFY2(!table.ActionAllowed(QStringLiteral("fnLastSessions")), "granted but never enabled");

    table.SetActionEnabled(QStringLiteral("fnCompStart"), false);
    QVERIFY(!table.ActionAllowed(QStringLiteral("fnCompStart")));
    table.SetActionEnabled(QStringLiteral("fnCompStart"), true);

    table.RevokeAllActions();
    QVERIFY(!table.ActionAllowed(QStringLiteral("fnCompStart")));
    QVERIFY2(table.ActionAllowed(QStringLiteral("evLogon")), "events need no right");
    QCOMPARE(changed.count(), 5);
}

void TestActionTable::namesAreExactAndUnknownOnesDoNothing() {
    ActionTable table;
    table.GrantAction(QStringLiteral("fncompstart"));
    table.GrantAction(QStringLiteral("fnNoSuchRight"));
    QVERIFY(!table.ActionAllowed(QStringLiteral("fnCompStart")));
    QVERIFY(!table.ActionAllowed(QStringLiteral("fnNoSuchRight")));
    table.RunAction(QStringLiteral("fnNoSuchRight"));
}

void TestActionTable::handlersRunEvenWhenNotAllowed() {
    // Handlers test ActionAllowed themselves where they must; RunAction only dispatches.
    ActionTable table;
    int runs = 0;
    table.setHandler(QStringLiteral("fnBossOptions"), [&] { ++runs; });
    table.RunAction(QStringLiteral("fnBossOptions"));
    QCOMPARE(runs, 1);
}

QTEST_GUILESS_MAIN(TestActionTable)
#include "tst_actiontable.moc"

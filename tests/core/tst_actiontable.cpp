// The action table decides what the operator may do: these are the rules the menu relies on.
#include "core/ActionTable.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zk;

class TestActionTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initialFlags_data();
    void initialFlags();
    void rightsAreGrantedAndRevoked();
    void databaseRightsMatchNamesExactly_data();
    void databaseRightsMatchNamesExactly();
    void everyActionHasItsOwnName();
    void handlersRunEvenWhenNotAllowed();
    void aSecondHandlerIsAWiringMistake();
};

void TestActionTable::initialFlags_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("log on") << Action::evLogon << true;
    QTest::newRow("log off starts disabled") << Action::evLogout << false;
    QTest::newRow("internal event") << Action::evRedrawComps << true;
    QTest::newRow("right not yet granted") << Action::fnCompStart << false;
    QTest::newRow("last sessions never") << Action::fnLastSessions << false;
}

void TestActionTable::initialFlags() {
    QFETCH(Action, action);
    QFETCH(bool, allowed);
    ActionTable table;
    QCOMPARE(table.ActionAllowed(action), allowed);
}

// Traces the five actionsChanged signals: the two grants, the disable, the re-enable and the
// revoke each emit once, while the repeated disable changes nothing and emits none.
void TestActionTable::rightsAreGrantedAndRevoked() {
    ActionTable table;
    QSignalSpy changed(&table, &ActionTable::actionsChanged);
    table.GrantAction(Action::fnCompStart);
    table.GrantAction(Action::fnLastSessions);
    QVERIFY(table.ActionAllowed(Action::fnCompStart));
    // A grant alone is not enough: fnLastSessions is also never enabled, so it stays disallowed
    // after its right is given.
    QVERIFY2(!table.ActionAllowed(Action::fnLastSessions), "granted but never enabled");

    table.SetActionEnabled(Action::fnCompStart, false);
    QVERIFY(!table.ActionAllowed(Action::fnCompStart));
    table.SetActionEnabled(Action::fnCompStart, false);  // no change, no signal
    table.SetActionEnabled(Action::fnCompStart, true);

    // Revoking removes only rights, so fnCompStart goes back to denied, while events such as
    // evLogon, which need no right, stay allowed.
    table.RevokeAllActions();
    QVERIFY(!table.ActionAllowed(Action::fnCompStart));
    QVERIFY2(table.ActionAllowed(Action::evLogon), "events need no right");
    QCOMPARE(changed.count(), 5);
}

// Right names from the database are matched case-sensitively, so a lower-case spelling grants
// nothing; an unknown name and a null string grant nothing either.
void TestActionTable::databaseRightsMatchNamesExactly_data() {
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("grantsStart");
    QTest::newRow("exact") << QStringLiteral("fnCompStart") << true;
    QTest::newRow("other case") << QStringLiteral("fncompstart") << false;
    QTest::newRow("unknown right") << QStringLiteral("fnManagerRights") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestActionTable::databaseRightsMatchNamesExactly() {
    QFETCH(QString, right);
    QFETCH(bool, grantsStart);
    ActionTable table;
    table.GrantRight(right);
    QCOMPARE(table.ActionAllowed(Action::fnCompStart), grantsStart);
}

// Walks every index below kActionCount and checks that no two actions share a name and that
// actionNamed maps each name back to its own action.
void TestActionTable::everyActionHasItsOwnName() {
    QSet<QString> seen;
    for (int i = 0; i < kActionCount; ++i) {
        const QString name = QLatin1String(actionName(Action(i)));
        QVERIFY2(!seen.contains(name), qPrintable(name));
        seen.insert(name);
        QCOMPARE(actionNamed(name), std::optional<Action>(Action(i)));
    }
    // Pins the number of actions at 28, so adding or removing an action means updating this count.
    QCOMPARE(seen.size(), 28);
}

void TestActionTable::handlersRunEvenWhenNotAllowed() {
    // Handlers test ActionAllowed themselves where they must; RunAction only dispatches.
    ActionTable table;
    int runs = 0;
    table.setHandler(Action::fnBossOptions, [&] { ++runs; });
    // fnBossOptions was never granted on this fresh table, yet its handler runs exactly once.
    table.RunAction(Action::fnBossOptions);
    QCOMPARE(runs, 1);
}

void TestActionTable::aSecondHandlerIsAWiringMistake() {
    ActionTable table;
    table.setHandler(Action::evAbout, [] {});
    // The first registration for evAbout succeeds, and a second one for the same action throws
    // std::logic_error.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, table.setHandler(Action::evAbout, [] {}));
}

QTEST_GUILESS_MAIN(TestActionTable)
#include "tst_actiontable.moc"

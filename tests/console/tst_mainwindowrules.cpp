// The main window's rules without the window: which commands the rights, the logon and the
// selection allow, and what the computer list's money column says of each kind of session.
#include "console/MainWindowRules.h"
#include "core/ActionTable.h"

#include <QtTest>

using namespace zk;

namespace {

// Scans the list for the named control and returns its enabled flag. A name with no rule stops the
// whole run through qFatal instead of reading as "off", so a misspelt control in the data table
// cannot pass as disabled.
bool enabled(const QVector<ControlState>& controls, const char* name) {
    for (const ControlState& c : controls) {
        if (c.control == QLatin1String(name)) {
            return c.enabled;
        }
    }
    qFatal("no rule for %s", name);
}

// True when the list holds an entry for the name, whatever its flag. It tells a control that the
// rules leave alone from one they switch off.
bool ruled(const QVector<ControlState>& controls, const char* name) {
    return std::any_of(controls.begin(), controls.end(),
                       [&](const ControlState& c) { return c.control == QLatin1String(name); });
}

}  // namespace

class TestMainWindowRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandsFollowRightsLogonAndSelection_data();
    void commandsFollowRightsLogonAndSelection();
    void clientInfoGoesWithTheConnection();
    void moneyColumn_data();
    void moneyColumn();
};

// Each row gives the rights (manager or not), whether the connection holds, whether accounts are
// on, and how many computers are selected, then one control and the state expected for it. For
// example, restart is off with 2 selected, while kill tasks is on with 1.
void TestMainWindowRules::commandsFollowRightsLogonAndSelection_data() {
    QTest::addColumn<bool>("manager");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("accounts");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("on");
    QTest::newRow("operator starts") << false << true << false << 0 << "mnuStart" << true;
    QTest::newRow("manager never starts") << true << true << false << 0 << "tbCompStart" << false;
    QTest::newRow("manager reports") << true << true << false << 0 << "mnuMainReport" << true;
    QTest::newRow("operator's accounts") << false << true << true << 0 << "mnuAccounts" << true;
    QTest::newRow("not the manager's menu")
        << false << true << true << 0 << "mnuAccounts2" << false;
    QTest::newRow("manager's accounts") << true << true << true << 0 << "mnuAccounts2" << true;
    QTest::newRow("no account system") << false << true << false << 0 << "mnuAccounts" << false;
    QTest::newRow("lost connection: no accounts")
        << false << false << true << 0 << "mnuAccounts" << false;
    // The selection rows: kill tasks with one computer, restart with two, and shutdown with none,
    // or with one for the manager.
    QTest::newRow("one computer: kill tasks")
        << false << true << false << 1 << "mnuKillTask" << true;
    QTest::newRow("two computers: no restart")
        << false << true << false << 2 << "mnuRestart" << false;
    QTest::newRow("none: no shutdown") << false << true << false << 0 << "mnuShutdown" << false;
    QTest::newRow("manager: no shutdown") << true << true << false << 1 << "mnuShutdown" << false;
}

void TestMainWindowRules::commandsFollowRightsLogonAndSelection() {
    QFETCH(bool, manager);
    QFETCH(bool, connected);
    QFETCH(bool, accounts);
    QFETCH(int, selected);
    QFETCH(QString, control);
    QFETCH(bool, on);
    // Only start and report are granted and enabled, so those rows turn on the rights flag alone.
    // The manager gets no start although the action is granted, but still gets the report.
    ActionTable actions;
    for (const Action a : {Action::fnCompStart, Action::fnMainReport}) {
        actions.GrantAction(a);
        actions.SetActionEnabled(a, true);
    }
    const QVector<ControlState> controls =
        mainWindowControls(actions, {manager, true, connected, accounts, selected});
    // toLatin1() turns the QString column back into the const char* that enabled() takes; the
    // temporary lives until the end of the full expression.
    QCOMPARE(enabled(controls, control.toLatin1().constData()), on);
}

void TestMainWindowRules::clientInfoGoesWithTheConnection() {
    // The side panel's switch follows the profile while the connection holds; only a lost
    // connection takes it away.
    const ActionTable actions;
    // While connected, mnuClientInfo gets no entry at all, so the window keeps the state it
    // already has.
    QVERIFY(!ruled(mainWindowControls(actions, {false, true, true, false, 0}), "mnuClientInfo"));
    // Disconnected but with the second field false, there is still no entry.
    QVERIFY(!ruled(mainWindowControls(actions, {false, false, false, false, 0}), "mnuClientInfo"));
    // Only the second field true with the connection false yields an entry, and that entry is
    // disabled.
    const QVector<ControlState> lost = mainWindowControls(actions, {false, true, false, false, 0});
    QVERIFY(ruled(lost, "mnuClientInfo") && !enabled(lost, "mnuClientInfo"));
}

// Every row bills 12.50 against 60 paid; the rows differ only in tariff, whole and postpay. A
// plain session shows cost/paid ("12.50/60"). A nonzero whole shows only the paid 60. Post-pay
// shows the cost negated as owed ("-12.50"). Tariff 0 leaves the cell empty.
void TestMainWindowRules::moneyColumn_data() {
    QTest::addColumn<int>("tariff");
    QTest::addColumn<int>("whole");
    QTest::addColumn<int>("postpay");
    QTest::addColumn<QString>("cell");
    QTest::newRow("bought by money") << 1 << 0 << 0 << "12.50/60";
    QTest::newRow("a packet shows its price") << 1 << 7 << 0 << "60";
    QTest::newRow("post-paid shows what is owed") << 1 << 0 << 1 << "-12.50";
    QTest::newRow("a repair shows nothing") << 0 << 0 << 0 << "";
}

void TestMainWindowRules::moneyColumn() {
    QFETCH(int, tariff);
    QFETCH(int, whole);
    QFETCH(int, postpay);
    QFETCH(QString, cell);
    TSession s;
    s.idTarif = tariff;
    s.whole = whole;
    s.postpay = postpay;
    // The paid 60 and the cost 12.5 are fixed so that each expected cell can be read straight off
    // them: the cost with two decimals, the paid amount as a whole number.
    s.payed = 60;
    SessionMoney m;
    m.totalCost = 12.5;
    QCOMPARE(moneyCell(s, m), cell);
}

QTEST_GUILESS_MAIN(TestMainWindowRules)
#include "tst_mainwindowrules.moc"

// The windows of the spine, driven offscreen as an operator would: the main window's menu and
// its enabling rules, the logon dialog, the message box and the conversion dialog.
#include "assembly/ServerDesk.h"
#include "club/TClub.h"
#include "console/frmLogon.h"
#include "console/frmMail.h"
#include "console/frmMain.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"
#include "lang/frmZKMessageBox.h"
#include "settings/frmBossOptions.h"
#include "support/ClubFixture.h"
#include "support/TestDatabase.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"
#include "upgrade/frmConverting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace zk;
using namespace zk::test;

namespace {

// Counts the events of one type that reach the objects it filters.
class EventCounter : public QObject {
public:
    // The filter holds a reference to the caller's int, so that int must outlive it.
    // controlsFollowTheActionTable declares the int before the filter for this reason.
    EventCounter(QEvent::Type type, int& count) : type_(type), count_(count) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // The comparison gives 0 or 1, so each matching event adds exactly one.
        count_ += event->type() == type_;
        // Returning false passes every event on to its target; the filter only watches.
        return false;
    }

private:
    QEvent::Type type_;
    int& count_;
};

// Members initialise in declaration order. core and club are taken from the TestServer base first,
// desk is then built on server() and ui, and window is read from desk last. Reordering them would
// read a desk that is not yet built.
struct Desk : TestServer {
    ZKServerCore& core = TestServer::core();
    TClub& club = TestServer::club();
    ServerDesk desk{server(), &ui};
    TformMain& window = desk.window();

    explicit Desk(Time time = Time::Running) : TestServer(time) {}
    // Finds a menu or toolbar action by object name. The result is null when no child of the
    // window has that name.
    QAction* action(const char* name) { return window.findChild<QAction*>(QLatin1String(name)); }
};

// A desk whose per-user settings file is a copy of another desk's, as at the next start.
struct DeskStartedAgain : TestServer {
    // Declared before desk, so the settings file is copied into place before the desk is built and
    // reads it.
    const bool settingsCopied;
    ServerDesk desk;

    // The other desk's file replaces Zelkar3.conf in this server's home directory.
    explicit DeskStartedAgain(const QString& settingsFile)
        : settingsCopied(copySettings(settingsFile, home.filePath(QStringLiteral("Zelkar3.conf")))),
          desk(server(), &ui) {}

    static bool copySettings(const QString& from, const QString& to) {
        // QFile::copy does not overwrite an existing file, so the target is removed first. The
        // result is false if the copy still fails.
        QFile::remove(to);
        return QFile::copy(from, to);
    }
};

}  // namespace

class TestWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void menuHasEveryItemWithItsShortcut_data();
    void menuHasEveryItemWithItsShortcut();
    void controlsFollowTheActionTable();
    void captionsFollowTheLanguage();
    void closingAsksFirst();
    void windowOpensWhereTheOperatorLeftIt();
    void settingsWindowOpensWhereTheOperatorLeftIt();
    void columnsGrowToWhatTheyShow();
    void logonDialogFirstRunAndServerField();
    void logonDialogConnects();
    void managerGetsTheClockAndNoSessionCommands();
    void computerListShowsEverySessionKind();
    void messageBoxOffersTheBoxOnlyWhenAsked();
    void messagesWindowClosesWithEscape();
    void conversionDialogWithoutAStepOnlyCloses();
};

void TestWindows::initTestCase() {
    QVERIFY(loadTestLanguage());
}

// One row per action: its object name and its expected shortcut. An empty QKeySequence means the
// item has no shortcut.
void TestWindows::menuHasEveryItemWithItsShortcut_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QKeySequence>("shortcut");
    const std::pair<const char*, QKeySequence> items[] = {
        {"mnuLogon", {}},
        {"mnuLogout", {}},
        {"mnuChangePass", {}},
        {"mnuLangRussian", {}},
        {"mnuLangEnglish", {}},
        {"mnuExit", {}},
        {"mnuStart", QKeySequence(Qt::Key_Insert)},
        {"mnuStop", QKeySequence(Qt::Key_Delete)},
        {"mnuMove", QKeySequence(Qt::CTRL | Qt::Key_M)},
        {"mnuAdd", QKeySequence(Qt::CTRL | Qt::Key_Insert)},
        {"mnuManualPrint", {}},
        {"mnuAllowAuthorization", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"mnuRemont1", {}},
        {"mnuRemontLong", {}},
        {"mnuRestart", {}},
        {"mnuShutdown", {}},
        {"mnuKillTask", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {"mnuKillTasksTemplate", QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
        {"mnuShellModeOn", {}},
        {"mnuShellModeOff", {}},
        {"mnuCurrentReport", QKeySequence(Qt::Key_F5)},
        {"mnuSideline", QKeySequence(Qt::Key_F9)},
        {"mnuAccounts", QKeySequence(Qt::Key_F7)},
        {"mnuSessionLast", {}},
        {"mnuClientInfo", QKeySequence(Qt::CTRL | Qt::Key_I)},
        {"mnuMainReport", {}},
        {"mnuRemoteManage", {}},
        {"mnuAccounts2", {}},
        {"mnuBossOptions", {}},
        {"mnuClearStat", {}},
        {"mnuHelp", QKeySequence(Qt::Key_F1)},
        {"mnuAbout", {}},
        {"tbCompStart", {}},
        {"tbCompAdd", {}},
        {"tbCompStop", {}},
        {"tbCompMove", {}},
        {"tbSideline", {}},
        {"tbCurrentReport", {}},
        {"tbMainReport", {}},
    };
    for (const auto& [name, shortcut] : items) {
        QTest::newRow(name) << QString::fromLatin1(name) << shortcut;
    }
}

void TestWindows::menuHasEveryItemWithItsShortcut() {
    QFETCH(QString, name);
    QFETCH(QKeySequence, shortcut);
    // Each row builds a fresh desk, so no row depends on another.
    Desk desk;
    QAction* item = desk.window.findChild<QAction*>(name);
    QVERIFY(item);
    QCOMPARE(item->shortcut(), shortcut);
}

void TestWindows::controlsFollowTheActionTable() {
    Desk desk;
    // Nobody is logged on yet: only logging on is offered, and every item tied to a right is off.
    QVERIFY(desk.action("mnuLogon")->isEnabled());
    QVERIFY(!desk.action("mnuLogout")->isEnabled());
    for (const char* name : {"mnuStart", "tbCompStart", "mnuBossOptions", "mnuClearStat",
                             "mnuSessionLast", "mnuAccounts", "mnuAccounts2", "mnuKillTask"}) {
        QVERIFY2(!desk.action(name)->isEnabled(), name);
    }
    ActionTable& actions = desk.core.actions();
    // Granting a right in the table enables the controls tied to it on its own, without an
    // explicit refresh.
    actions.GrantAction(Action::fnCompStart);
    actions.GrantAction(Action::fnBossOptions);
    actions.GrantAction(Action::fnLastSessions);
    QVERIFY(desk.action("mnuStart")->isEnabled());
    QVERIFY(desk.action("tbCompStart")->isEnabled());
    QVERIFY(desk.action("mnuBossOptions")->isEnabled());
    // mnuSessionLast stays disabled even after fnLastSessions is granted.
    QVERIFY2(!desk.action("mnuSessionLast")->isEnabled(), "never enabled");
    actions.RevokeAllActions();
    QVERIFY(!desk.action("mnuStart")->isEnabled());

    // The list's pop-up menu is the Work menu, and an open one is left as it is.
    auto* popup = desk.window.findChild<QMenu*>(QStringLiteral("PopupMenuComps"));
    // The pop-up holds the same QAction object as the Work menu, so enabling one enables both.
    QVERIFY(popup->actions().contains(desk.action("mnuStart")));
    popup->popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    int removed = 0;
    // Counts the actions taken out of the open pop-up. Refreshing the controls while it is shown
    // must update mnuStart in place, with no ActionRemoved events.
    const auto counter = std::make_unique<EventCounter>(QEvent::ActionRemoved, removed);
    popup->installEventFilter(counter.get());
    actions.GrantAction(Action::fnCompStart);
    desk.window.RefreshActionControls();
    QCOMPARE(removed, 0);
    QVERIFY(desk.action("mnuStart")->isEnabled());
    popup->close();
}

void TestWindows::captionsFollowTheLanguage() {
    Desk desk;
    // Russian captions contain Cyrillic letters, which the character range below detects.
    desk.core.switchLanguage(Language::Russian);
    QCOMPARE(desk.action("mnuLogon")->text(), Translate(QStringLiteral("mnuLogon")));
    QVERIFY(desk.action("mnuLogon")->text().contains(QRegularExpression(QStringLiteral("[А-я]"))));
    // The settings file is created only afterwards. Once it exists, switching to English stores 1
    // under "Lng".
    QCOMPARE(desk.core.registry().RegReadInteger(QStringLiteral("Lng")),
             -1);  // no settings file yet
    desk.core.registry().create();
    desk.core.switchLanguage(Language::English);
    QCOMPARE(desk.core.registry().RegReadInteger(QStringLiteral("Lng")), 1);
    // The toolbar's tbCompStart takes its caption from the key tbStart, not from its own name.
    QCOMPARE(desk.action("tbCompStart")->text(), Translate(QStringLiteral("tbStart")));
}

void TestWindows::closingAsksFirst() {
    Desk desk;
    // ui.yes answers the closing question. A refusal keeps the window open and asks nobody to
    // quit.
    desk.ui.yes = false;
    QVERIFY(!desk.window.close());
    QVERIFY(!desk.ui.quit);
    desk.ui.yes = true;
    QVERIFY(desk.window.close());
    QVERIFY(desk.ui.quit);
}

void TestWindows::windowOpensWhereTheOperatorLeftIt() {
    Desk desk;
    // The settings file must exist so that closing the window can store where it was left.
    desk.core.registry().create();
    // The first time it fills the screen.
    desk.window.showPlaced();
    const QRect free = desk.window.screen()->availableGeometry();
    // The frame united with the free area equals the frame only when the frame covers the whole
    // free area. QTRY waits for the window system to place it.
    QTRY_COMPARE(desk.window.frameGeometry().united(free), desk.window.frameGeometry());

    // Leaves the full-screen state, so that the geometry set next takes effect.
    desk.window.showNormal();
    const QRect left(60, 70, 700, 500);
    desk.window.setGeometry(left);
    auto* split = desk.window.findChild<QSplitter*>(QStringLiteral("splitComps"));
    split->setSizes({300, 120});
    // The splitter may adjust requested sizes to the room it has. The sizes it actually took are
    // read back and compared later.
    const QList<int> sizes = split->sizes();
    desk.window.findChild<QTreeWidget*>(QStringLiteral("lvComps"))->setColumnWidth(2, 222);
    desk.ui.yes = true;
    QVERIFY(desk.window.close());

    // The second desk reads a copy of the file the first desk wrote when it closed.
    DeskStartedAgain next(desk.core.registry().path());
    QVERIFY(next.settingsCopied);
    TformMain& again = next.desk.window();
    again.showPlaced();
    // QTRY waits for the window system to apply the restored geometry.
    QTRY_COMPARE(again.geometry(), left);
    QCOMPARE(again.findChild<QSplitter*>(QStringLiteral("splitComps"))->sizes(), sizes);
    QCOMPARE(again.findChild<QTreeWidget*>(QStringLiteral("lvComps"))->columnWidth(2), 222);
}

void TestWindows::settingsWindowOpensWhereTheOperatorLeftIt() {
    Desk desk;
    desk.core.registry().create();
    const QRect left(40, 30, 900, 640);
    QList<int> sizes;
    {
        // The inner scope destroys the first dialog, after it is closed, before the second one
        // reads the settings.
        TformBossOptions first(desk.core, desk.server().accounts(), desk.ui);
        first.show();
        // The first time it takes most of the screen, so that the pages' lists have room.
        const QRect free = first.screen()->availableGeometry();
        // The width and height are each at least three quarters of the screen's free area.
        QVERIFY(first.width() >= free.width() * 3 / 4 && first.height() >= free.height() * 3 / 4);
        first.setGeometry(left);
        auto* split = first.findChild<QSplitter*>(QStringLiteral("splitTopics"));
        split->setSizes({260, 600});
        sizes = split->sizes();
        first.close();
    }
    TformBossOptions again(desk.core, desk.server().accounts(), desk.ui);
    again.show();
    QTRY_COMPARE(again.geometry(), left);
    QCOMPARE(again.findChild<QSplitter*>(QStringLiteral("splitTopics"))->sizes(), sizes);
}

void TestWindows::columnsGrowToWhatTheyShow() {
    QTreeWidget list;
    list.setColumnCount(4);  // the last one stretches with the list
    new QTreeWidgetItem(&list,
                        {QStringLiteral("id 42"), QString(80, u'W'), QStringLiteral("x"), {}});
    list.setColumnHidden(0, true);
    list.setColumnWidth(1, 50);   // too narrow for its text
    list.setColumnWidth(2, 300);  // wider than its text, as the operator left it
    growColumnsToContents(list);
    QVERIFY(list.isColumnHidden(0));
    // Column 1 grows beyond the width of its text, while column 2 keeps the 300 the operator left.
    QVERIFY(list.columnWidth(1) > list.fontMetrics().horizontalAdvance(QString(80, u'W')));
    QCOMPARE(list.columnWidth(2), 300);
}

void TestWindows::logonDialogFirstRunAndServerField() {
    Desk desk;
    TformLogon dialog(desk.core);
    dialog.show();
    auto* user = dialog.findChild<QComboBox*>(QStringLiteral("cmbUser"));
    auto* server = dialog.findChild<QComboBox*>(QStringLiteral("cmbServer"));
    auto* other = dialog.findChild<QCheckBox*>(QStringLiteral("cbOtherServer"));
    QCOMPARE(user->currentText(), QStringLiteral("manager"));
    QCOMPARE(user->itemText(1), QStringLiteral("operator"));
    QCOMPARE(server->currentText(), QStringLiteral("127.0.0.1"));
    QVERIFY(!server->isEnabled());
    other->click();
    QVERIFY(server->isEnabled());
    other->click();
    QVERIFY(!server->isEnabled());
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("butCancel")), Qt::LeftButton);
    // Cancel closes the dialog with the Rejected result.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestWindows::logonDialogConnects() {
    ZK_REQUIRE_DATABASE();
    TestDatabase db;
    // The variable is set before the Desk is built, so the desk made next sees this test
    // database's name.
    qputenv("ZK_DATABASE", db.name().toUtf8());
    Desk desk;
    TformLogon dialog(desk.core);
    dialog.show();
    const ConnectParams login = db.login(QStringLiteral("t_staff"));
    dialog.findChild<QComboBox*>(QStringLiteral("cmbUser"))->setEditText(login.user);
    dialog.findChild<QCheckBox*>(QStringLiteral("cbOtherServer"))->click();
    dialog.findChild<QComboBox*>(QStringLiteral("cmbServer"))->setEditText(login.server);
    auto* pass = dialog.findChild<QLineEdit*>(QStringLiteral("editPass"));
    QTest::keyClicks(pass, QStringLiteral("wrong"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("butLogon")), Qt::LeftButton);
    // A wrong password leaves the dialog open, so the operator can type again.
    QVERIFY2(dialog.isVisible(), "a refused password keeps the dialog open");
    pass->setText(login.password);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("butLogon")), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // A logon that succeeds clears the password field, connects the gateway and remembers the
    // login first in the logon memory.
    QVERIFY(pass->text().isEmpty());
    QVERIFY(desk.core.gateway().IsConnected());
    QCOMPARE(desk.core.logonMemory().users().first(), QStringLiteral("t_staff"));
}

void TestWindows::managerGetsTheClockAndNoSessionCommands() {
    ZK_REQUIRE_DATABASE();
    TestDatabase db;
    qputenv("ZK_DATABASE", db.name().toUtf8());
    // The same steps run once as the manager and once as staff. manager decides which controls are
    // expected to be on.
    for (const char* login : {"t_boss", "t_staff"}) {
        Desk desk;
        const bool manager = QLatin1String(login) == QLatin1String("t_boss");
        // The logon dialog is replaced by a direct tryLogon. The lambda captures login and desk by
        // reference, and both live until the end of the iteration.
        desk.ui.logonDialog = [&] {
            const ConnectParams p = db.login(QLatin1String(login));
            return desk.core.tryLogon({p.user, p.password, p.server});
        };
        desk.core.runAction(Action::evLogon);
        QVERIFY2(desk.ui.errors.isEmpty(), qPrintable(desk.ui.errors.join(u'\n')));
        // The clock panel is refreshed before its controls are read.
        desk.window.refreshClockPanel();
        QCOMPARE(desk.window.findChild<QWidget*>(QStringLiteral("dtpIntTime"))->isEnabled(),
                 manager);
        QCOMPARE(desk.window.findChild<QWidget*>(QStringLiteral("butResetTime"))->isEnabled(),
                 manager);
        QVERIFY2(!desk.action("mnuStart")->isEnabled(), "nothing selected");
        // Client information is offered only to staff, and the boss options only to the manager.
        QCOMPARE(desk.action("mnuClientInfo")->isEnabled(), !manager);
        QCOMPARE(desk.action("mnuBossOptions")->isEnabled(), manager);
        QVERIFY(!desk.action("mnuLogon")->isEnabled());
        QVERIFY(desk.action("mnuLogout")->isEnabled());
        // Logging out returns the window to the logged-off state, with only logging on offered.
        desk.action("mnuLogout")->trigger();
        QVERIFY(desk.action("mnuLogon")->isEnabled());
        QVERIFY(!desk.action("mnuStart")->isEnabled());
    }
}

void TestWindows::computerListShowsEverySessionKind() {
    ZK_REQUIRE_DATABASE();
    TestDatabase db;
    ClubFixture club(db, 5, 5);
    db.allowAnyMoment();  // the sessions shown began half an hour ago
    qputenv("ZK_DATABASE", db.name().toUtf8());
    // The list is priced at the desk's moment; a desk whose clock stands still prices every
    // cell the same however slowly the test runs.
    Desk desk(TestServer::Time::Fixed);
    const ConnectParams p = db.login(QStringLiteral("t_staff"));
    desk.ui.logonDialog = [&] { return desk.core.tryLogon({p.user, p.password, p.server}); };
    desk.core.runAction(Action::evLogon);
    QVERIFY2(desk.ui.errors.isEmpty(), qPrintable(desk.ui.errors.join(u'\n')));

    // The database keeps whole seconds: the desk stands on one, so half an hour ago is exact.
    QDateTime wholeSecond = desk.core.gateway().ServerNow().toQDateTime();
    wholeSecond = wholeSecond.addMSecs(-wholeSecond.time().msec());
    desk.core.serverClock().SetServerClock(TDateTime::fromQDateTime(wholeSecond));
    const TDateTime now = desk.core.gateway().ServerNow();
    // number counts computers from 1. Every session started 30 minutes before now and stops
    // minutes after its start.
    const auto start = [&](int number, int tariff, int whole, int postpay, double money,
                           double minutes) {
        TSession s;
        s.idComp = desk.club.computers().at(number - 1).id;
        s.idTarif = tariff;
        s.whole = whole;
        s.postpay = postpay;
        s.payed = s.summa = money;
        s.start = s.started = now - 30 * TDateTime::kMinute;
        s.stop = s.start + minutes * TDateTime::kMinute;
        s.description = QStringLiteral("note %1").arg(number);
        desk.club.StartSession(s);
    };
    start(1, club.tariffId, 0, 0, 60, 60);                // money: an hour bought, half used
    start(2, club.tariffId, club.packetId, 0, 100, 480);  // packet
    start(3, club.tariffId, 0, 1, 200, 200);              // post-paid
    start(4, 0, 0, 0, 0, 60);                             // repair
    // Sessions are loaded from the database before the list is drawn from them.
    desk.core.runAction(Action::evLoadSessions);
    desk.core.runAction(Action::evRedrawComps);
    desk.core.runAction(Action::evRedrawComps);

    auto* list = desk.window.findChild<QTreeWidget*>(QStringLiteral("lvComps"));
    QCOMPARE(list->topLevelItemCount(), 5);
    const auto cell = [&](int row, int col) { return list->topLevelItem(row)->text(col); };
    const QString time = QStringLiteral("HH:mm:ss");
    QCOMPARE(cell(0, 0), QStringLiteral("1"));
    QCOMPARE(cell(0, 1), QString());
    QCOMPARE(cell(0, 2), QStringLiteral("Day"));
    // Computer 1 has money 60 and a 60-minute stop, started 30 minutes ago. Its cell reads
    // 30.00/60.
    QCOMPARE(cell(0, 3), QStringLiteral("30.00/60"));
    QCOMPARE(cell(0, 4), (now - 30 * TDateTime::kMinute).toQDateTime().toString(time));
    // The time used is exactly 00:30:00 because the desk clock stands on a whole second.
    QCOMPARE(cell(0, 6), QStringLiteral("00:30:00"));
    QCOMPARE(cell(0, 7), QStringLiteral("0"));
    QCOMPARE(cell(0, 8), QStringLiteral("0.00 ") + Translate(QStringLiteral("MB")));
    QCOMPARE(cell(0, 9), Translate(QStringLiteral("Guest")));
    QCOMPARE(cell(0, 10), QStringLiteral("note 1"));
    QCOMPARE(cell(1, 2), QStringLiteral("Day-night packet"));
    QCOMPARE(cell(1, 3), QStringLiteral("100"));
    // The post-paid session on computer 3, started 30 minutes ago, shows -30.00.
    QCOMPARE(cell(2, 3), QStringLiteral("-30.00"));
    QCOMPARE(cell(3, 2), Translate(QStringLiteral("subRemont")));
    QCOMPARE(cell(3, 3), QString());
    // Computer 5 has no session: its state reads notBusy and its tariff cell is empty.
    QCOMPARE(cell(4, 0), QStringLiteral("5 VIP"));
    QCOMPARE(cell(4, 1), Translate(QStringLiteral("notBusy")));
    QCOMPARE(cell(4, 2), QString());

    // One free computer selected: it can be started; a busy one can be stopped but not started.
    list->topLevelItem(4)->setSelected(true);
    // selection() returns database ids, here the id of the fifth computer.
    QCOMPARE(desk.window.selection(), QVector<int>{desk.club.computers().at(4).id});
    QVERIFY(desk.action("mnuStart")->isEnabled());
    QVERIFY(!desk.action("mnuStop")->isEnabled());
    list->clearSelection();
    list->topLevelItem(0)->setSelected(true);
    QVERIFY(!desk.action("mnuStart")->isEnabled());
    QVERIFY(desk.action("mnuStop")->isEnabled());
    QVERIFY(desk.action("mnuAdd")->isEnabled());
    QVERIFY(desk.action("mnuKillTask")->isEnabled());

    // The side panel describes the selected computer when the operator asks for it.
    desk.action("mnuClientInfo")->trigger();
    list->clearSelection();
    list->topLevelItem(4)->setSelected(true);
    auto* memo = desk.window.findChild<QPlainTextEdit*>(QStringLiteral("memoClientInfo"));
    QVERIFY(memo->isVisibleTo(&desk.window));
    QVERIFY(
        memo->toPlainText().startsWith(QStringLiteral("Computer 5 VIP\n-----------\nDisk C: ...")));
}

void TestWindows::messageBoxOffersTheBoxOnlyWhenAsked() {
    TformZKMessageBox box;
    auto* check = box.findChild<QCheckBox*>(QStringLiteral("cbNotShowAgain"));
    auto* memo = box.findChild<QPlainTextEdit*>(QStringLiteral("memoInfo"));
    box.setText(QStringLiteral("text"));
    // With the box asked for, the checkbox shows and the memo is 121 high. Without it the memo
    // takes the checkbox's room and is 139, 18 higher.
    box.SetDontShowAgain(true);
    box.show();
    QVERIFY(check->isVisible());
    QCOMPARE(memo->height(), 121);
    check->click();
    // The tick can be read while the box is still showing.
    QVERIFY(box.dontShowAgainTicked());
    box.hide();
    box.show();  // the previous choice holds until changed
    QVERIFY(check->isVisible());
    QVERIFY2(!check->isChecked(), "unticked at every showing");
    box.hide();
    box.SetDontShowAgain(false);
    box.show();
    QVERIFY(!check->isVisible());
    QCOMPARE(memo->height(), 139);
    // With the checkbox hidden, nothing reads as ticked.
    QVERIFY(!box.dontShowAgainTicked());
    QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("butOk")), Qt::LeftButton);
    QVERIFY(!box.isVisible());
}

void TestWindows::conversionDialogWithoutAStepOnlyCloses() {
    Desk desk;
    TformConverting dialog(desk.core, QStringLiteral("3.6"));
    // No restart delay, so the quit request comes at once after Close.
    dialog.setRestartDelayMs(0);
    dialog.show();
    // From 3.6 there is no conversion step, so the dialog says so and its start button only reads
    // Close.
    QVERIFY(dialog.infoText().contains(QStringLiteral("Converting database from 3.6 to 3.7")));
    QVERIFY(dialog.infoText().contains(QStringLiteral("Convertation unpossible!")));
    auto* start = dialog.findChild<QPushButton*>(QStringLiteral("butStart"));
    QCOMPARE(start->text(), QStringLiteral("Close"));
    QTest::mouseClick(start, Qt::LeftButton);
    // A click disables the button at once, so it cannot be pressed twice. QTRY then waits for the
    // quit request.
    QVERIFY(!start->isEnabled());
    QTRY_VERIFY(desk.ui.quit);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // No conversion ran, so the text never reports being ready.
    QVERIFY(!dialog.infoText().contains(QStringLiteral("ready")));
}

void TestWindows::messagesWindowClosesWithEscape() {
    TformMail mail;
    mail.show();
    // Every named control of the messages window exists as a child widget.
    for (const char* name : {"lbMessaged", "memoMessage", "memoAnswer", "ComboBox1", "cbOnlyUnread",
                             "butMarkAsRead", "butSend", "butClose", "butHelp"}) {
        QVERIFY2(mail.findChild<QWidget*>(QLatin1String(name)), name);
    }
    QTest::keyClick(&mail, Qt::Key_Escape);
    // Escape closes the window with the Accepted result, not Rejected.
    QCOMPARE(mail.result(), int(QDialog::Accepted));
    QVERIFY(!mail.isVisible());
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"

// The settings window and its pages for computers, logins and rights, against a real club
// database: what the pages offer for what is typed, and what the database lets each login do.
#include "base/ValueText.h"
#include "base/zkcommon.h"
#include "club/SessionFigures.h"
#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "options/TOptions.h"
#include "settings/ClientOptionsPageModel.h"
#include "settings/ClubKeyModel.h"
#include "settings/ClubOptionsPageModel.h"
#include "settings/ComputersPageModel.h"
#include "settings/DiscountPageModel.h"
#include "settings/GoodsPageModel.h"
#include "settings/RightsPageModel.h"
#include "settings/SettingsTopics.h"
#include "settings/TariffEditorModel.h"
#include "settings/UsersPageModel.h"
#include "settings/frmBossOptions.h"
#include "settings/frmPassChange.h"
#include "support/FailureOf.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"
#include "tariffs/TariffTable.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>

using namespace zk;
using namespace zk::test;
using namespace Qt::StringLiterals;

namespace {

// A desk logged on to a test database as one login.
struct Login : TestServer {
    // A desk whose clock is running, logged on to the test database as the given user.
    Login(const TestDatabase& db, const QString& user) : TestServer(Time::Running) {
        logOn(db, user);
    }
    // For logins made during a test, where the password is set by hand.
    explicit Login(const ConnectParams& params) : TestServer(Time::Running) { logOn(params); }
    Gateway& gateway() { return core().gateway(); }
};

// A fresh club with its manager at the desk.
struct Club {
    // Declared before boss so the database exists when boss logs on to it; swapping the members
    // would break construction.
    TestDatabase db;
    Login boss{db, u"t_boss"_s};
    // A login name of this test's own, since logins belong to the whole cluster.
    QString loginName(const QString& suffix) const {
        // Drops the first two characters of the database name. A database named zk1234 with suffix
        // desk gives u1234_desk, so parallel test databases never share a login.
        return u"u"_s + db.name().mid(2) + u'_' + suffix;
    }
};

bool canLogOn(const TestDatabase& db, const QString& user, const QString& password) {
    // A separate gateway with its own clock, so the check does not touch any Login's connection.
    SystemClock local;
    ServerClock clock{local};
    Gateway gateway{clock};
    ConnectParams params = db.login(user);
    params.password = password;
    // connectTo gives a false value on success. The logon counts only if the gateway is connected
    // and GetLogonInfo returns rows, proving the password works and the role may use the club.
    return !gateway.connectTo(params) && gateway.IsConnected() &&
           !gateway.OpenQuery(ProcCall(u"GetLogonInfo"_s)).isEmpty();
}

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void helpFollowsThePage_data();
    void helpFollowsThePage();
    void windowShowsThePageOfTheNode();
    void computersAreAddedChangedAndRemoved();
    void clubKeyIsKeptByTheManagementOnly();
    void computersPageOffersAdd_data();
    void computersPageOffersAdd();
    void usersPageOffers_data();
    void usersPageOffers();
    void loginsAreRealAndOnlyManagementMakesThem();
    void ownPasswordChangeChecksTheOldOne();
    void rightsChangeAtTheNextLogon();
    void aRefusedClientOptionChangesNothing();
    void clubOptionsAreStoredUnderTheirKeys_data();
    void clubOptionsAreStoredUnderTheirKeys();
    void clubOptionsRefuseWhatCannotBeStored();
    void clientNumbersKeepTheirRange_data();
    void clientNumbersKeepTheirRange();
    void clientSoundsAndShell();
    void clientOptionsAreStoredAndLeavingStoresThemAgain();
    void soundsAreInForceAtOnce();
    void tariffEditorOffersAndShows();
    void tariffPageButtons_data();
    void tariffPageButtons();
    void variantDaysBothWays_data();
    void variantDaysBothWays();
    void tariffsAreEditedAndPriceAsTheExampleSays();
    void goodsPageOffers_data();
    void goodsPageOffers();
    void goodsAreInForceAtOnce();
    void discountTableRefusesDuplicates();
    void accountSwitchesAreStoredAtOnce();
};

void TestSettings::helpFollowsThePage_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("topic");
    // Pages with a help topic. Sounds and client options have none, so helpTopic gives an empty
    // string.
    QTest::newRow("computers") << kComputersPage << u"/html/boss_settings_computers.html"_s;
    QTest::newRow("clients") << kClientsPage << u"/html/boss_settings_clients.html"_s;
    QTest::newRow("tariffs") << kTariffsPage << u"/html/boss_settings_tarifs.html"_s;
    QTest::newRow("goods") << kGoodsPage << u"/html/boss_settings_services.html"_s;
    QTest::newRow("sounds: none") << kSoundsPage << QString();
    QTest::newRow("client options: none") << kClientOptionsPage << QString();
}

void TestSettings::helpFollowsThePage() {
    QFETCH(int, page);
    QFETCH(QString, topic);
    SettingsNavigation navigation;
    // The navigation starts on the computers page.
    QCOMPARE(navigation.current(), kComputersPage);
    navigation.choose(page);
    QCOMPARE(navigation.helpTopic(), topic);
}

void TestSettings::windowShowsThePageOfTheNode() {
    ZK_REQUIRE_DATABASE();
    Club c;
    Login& d = c.boss;
    TformBossOptions window(d.core(), d.server().accounts(), d.ui);
    window.show();
    auto* tree = window.findChild<QTreeWidget*>(u"tvBossOptions"_s);
    auto* missing = window.findChild<QLabel*>(u"lblNotImplemented"_s);
    // The tree has twelve top-level nodes, and the page is chosen by the node's position: 2
    // clients, 5 rights, 8 printer, 11 client options.
    QCOMPARE(tree->topLevelItemCount(), 12);
    QCOMPARE(tree->topLevelItem(2)->text(0), Translate("Clients"));
    QCOMPARE(window.currentPage(), kComputersPage);
    QVERIFY(window.findChild<QWidget*>(u"TframComputers"_s)->isVisible());
    // lblNotImplemented must stay hidden on every node, so every node has a real page.
    QVERIFY(!missing->isVisible());

    tree->setCurrentItem(tree->topLevelItem(2));
    QCOMPARE(window.currentPage(), kClientsPage);
    QVERIFY(window.findChild<QWidget*>(u"TframClients"_s)->isVisible());
    QVERIFY(!missing->isVisible());
    tree->setCurrentItem(tree->topLevelItem(8));
    QCOMPARE(window.currentPage(), kPrinterPage);
    QVERIFY(window.findChild<QWidget*>(u"framePrinter"_s)->isVisible());
    QVERIFY(!missing->isVisible());
    tree->setCurrentItem(tree->topLevelItem(5));
    QCOMPARE(window.currentPage(), kRightsPage);
    QVERIFY(!missing->isVisible());
    QVERIFY(window.findChild<QWidget*>(u"TframRights"_s)->isVisible());
    QVERIFY(!window.findChild<QWidget*>(u"TframComputers"_s)->isVisible());
    tree->setCurrentItem(tree->topLevelItem(11));
    QCOMPARE(window.currentPage(), kClientOptionsPage);
    // Node positions paired with the object names of their page widgets.
    for (const auto& [node, page] :
         {std::pair{3, "TframTarifs"}, std::pair{4, "TframSideline"}, std::pair{6, "TframOptions"},
          std::pair{7, "TframeSound"}, std::pair{10, "framHardware"},
          std::pair{11, "TframZK3Client"}, std::pair{1, "TframUsers"}}) {
        tree->setCurrentItem(tree->topLevelItem(node));
        QVERIFY2(window.findChild<QWidget*>(QLatin1String(page))->isVisible(), page);
        QVERIFY(!missing->isVisible());
    }

    tree->setCurrentItem(tree->topLevelItem(3));
    window.findChild<QPushButton*>(u"butHelp"_s)->click();
    // Help on the tariffs node opens one URL ending in its topic.
    QCOMPARE(d.ui.urls.size(), 1);
    QVERIFY(d.ui.urls[0].toString().endsWith(u"/html/boss_settings_tarifs.html"_s));
    tree->setCurrentItem(tree->topLevelItem(7));
    window.findChild<QPushButton*>(u"butHelp"_s)->click();
    // The sounds node has no topic, so a second click adds no URL.
    QCOMPARE(d.ui.urls.size(), 1);
}

void TestSettings::computersAreAddedChangedAndRemoved() {
    ZK_REQUIRE_DATABASE();
    Club c;
    ComputersPageModel page(c.boss.gateway());
    page.reread();
    QVERIFY(page.rows().isEmpty());
    page.add(u"1"_s, u"127.0.0.2"_s, false, false);
    // The number is trimmed, so " 2" is stored as 2.
    page.add(u" 2"_s, u"127.0.0.3"_s, true, false);
    QCOMPARE(page.rows().size(), 2);
    QCOMPARE(page.rows()[1].number, 2);
    QCOMPARE(ComputersPageModel::vipText(page.rows()[1].vip), u"VIP Computer"_s);

    // What the operator may type wrongly: a clear refusal, nothing written.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             page.add(u"two"_s, u"127.0.0.4"_s, false, false));
    // A number already used is a Duplicate.
    QCOMPARE(failureOf([&] { page.add(u"1"_s, u"127.0.0.9"_s, false, false); }),
             DbError::Kind::Duplicate);
    // Text that is no address reaches the database as a value and is refused as InvalidValue, not
    // executed.
    QCOMPARE(failureOf([&] { page.add(u"3"_s, u"'; DROP TABLE computers; --"_s, false, false); }),
             DbError::Kind::InvalidValue);
    // Rereading shows that none of the refused adds wrote anything.
    page.reread();
    QCOMPARE(page.rows().size(), 2);

    // update rewrites row 1 in full: vip off, signed link on. Row 0 keeps its own signed link.
    page.update(1, u"2"_s, u"127.0.0.3"_s, false, true);
    QVERIFY(!page.rows()[1].vip);
    QVERIFY(page.rows()[1].signedLink);
    QVERIFY(!page.rows()[0].signedLink);
    page.remove(0);
    QCOMPARE(page.rows().size(), 1);
    QCOMPARE(page.rows()[0].number, 2);

    // Staff may not add computers; the database refuses it.
    Login staff(c.db, u"t_staff"_s);
    ComputersPageModel refused(staff.gateway());
    QCOMPARE(failureOf([&] { refused.add(u"5"_s, u"127.0.0.5"_s, false, false); }),
             DbError::Kind::PermissionDenied);
}

void TestSettings::clubKeyIsKeptByTheManagementOnly() {
    ZK_REQUIRE_DATABASE();
    Club c;
    ClubKeyModel keeper(c.boss.gateway());
    QVERIFY(!keeper.isSet());
    QTemporaryDir dir;
    // Returns the trimmed content only when group and others have no read or write bit. Otherwise
    // it returns a marker, so a file open to others fails the comparisons below.
    const auto read = [&](const QString& name) {
        QFile file(dir.filePath(name));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteGroup | QFileDevice::WriteOther;
        return file.open(QIODevice::ReadOnly) && !(file.permissions() & others)
                   ? file.readAll().trimmed()
                   : QByteArray("readable by others");
    };
    keeper.makeInto(dir.filePath(u"made.key"_s));
    QVERIFY(keeper.isSet());
    // The key is 32 random bytes stored as base64.
    QCOMPARE(QByteArray::fromBase64(read(u"made.key"_s)).size(), 32);
    keeper.saveInto(dir.filePath(u"saved.key"_s));
    QCOMPARE(read(u"saved.key"_s), read(u"made.key"_s));
    // Making a key again replaces both the stored key and the file.
    keeper.makeInto(dir.filePath(u"made.key"_s));  // replaces the file with a new key
    QVERIFY(read(u"made.key"_s) != read(u"saved.key"_s));

    Login staff(c.db, u"t_staff"_s);
    ClubKeyModel refused(staff.gateway());
    // Staff may not even ask whether a key is set.
    QCOMPARE(failureOf([&] { refused.isSet(); }), DbError::Kind::PermissionDenied);
    QCOMPARE(failureOf([&] { refused.makeInto(dir.filePath(u"stolen.key"_s)); }),
             DbError::Kind::PermissionDenied);
    // A refused make writes no file.
    QVERIFY(!QFile::exists(dir.filePath(u"stolen.key"_s)));

    keeper.drop();
    QVERIFY(!keeper.isSet());
    // With the key dropped there is nothing to save, and saveInto throws runtime_error.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, keeper.saveInto(dir.filePath(u"none.key"_s)));
}

void TestSettings::computersPageOffersAdd_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<bool>("offered");
    // Add is offered only with a number and an address of at least seven characters.
    QTest::newRow("six characters") << u"1"_s << u"1.2.3."_s << false;
    QTest::newRow("seven characters") << u"1"_s << u"1.2.3.4"_s << true;
    QTest::newRow("no number") << QString() << u"10.0.0.1"_s << false;
}

void TestSettings::computersPageOffersAdd() {
    QFETCH(QString, number);
    QFETCH(QString, ip);
    QFETCH(bool, offered);
    QCOMPARE(ComputersPageModel::addEnabled(number, ip), offered);
}

void TestSettings::usersPageOffers_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("changePassword");
    QTest::addColumn<bool>("remove");
    // Add needs a login of at least three characters that is not listed. Changing a password needs
    // an existing login whose two passwords agree; two empty ones agree. Remove needs an existing
    // login other than one's own.
    QTest::newRow("two characters") << u"ab"_s << QString() << QString() << false << false << false;
    QTest::newRow("three characters")
        << u"abc"_s << QString() << QString() << true << false << false;
    QTest::newRow("existing, passwords agree")
        << u"t_staff"_s << u"x"_s << u"x"_s << false << true << true;
    QTest::newRow("existing, passwords differ")
        << u"t_staff"_s << u"x"_s << u"y"_s << false << false << true;
    QTest::newRow("own login is never deleted")
        << u"t_boss"_s << QString() << QString() << false << true << false;
    // Logins are compared case-sensitively, so T_STAFF counts as new.
    QTest::newRow("case counts") << u"T_STAFF"_s << QString() << QString() << true << false
                                 << false;
}

void TestSettings::usersPageOffers() {
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, repeated);
    QFETCH(bool, add);
    QFETCH(bool, changePassword);
    QFETCH(bool, remove);
    ZK_REQUIRE_DATABASE();
    Club c;
    UsersPageModel page(c.boss.gateway(), u"t_boss"_s);
    page.reread();
    const UsersPageModel::Offer o = page.offer(login, password, repeated);
    QCOMPARE(o.add, add);
    // The group choice is offered exactly when add is.
    QCOMPARE(o.groups, add);
    QCOMPARE(o.changePassword, changePassword);
    QCOMPARE(o.remove, remove);
}

void TestSettings::loginsAreRealAndOnlyManagementMakesThem() {
    ZK_REQUIRE_DATABASE();
    Club c;
    UsersPageModel page(c.boss.gateway(), u"t_boss"_s);
    page.reread();
    // Three groups are listed.
    QCOMPARE(page.groups().size(), 3);
    // The name holds an apostrophe, a space and Cyrillic letters, and the password a quote, a
    // backslash and double quotes. All must reach the database as values, and canLogOn proves a
    // real role was made with that password.
    const QString name = c.loginName(u"O'Brien Ёж"_s);
    const QString password = u"it's a \\ \"secret\""_s;
    page.add(name, page.groups()[0], password);
    const int row = page.indexOf(name);
    QVERIFY(row >= 0);
    QVERIFY(canLogOn(c.db, name, password));

    // Refused: a name the database will not take, a role that exists, an empty password.
    QCOMPARE(failureOf([&] { page.add(u"zk_owner"_s, page.groups()[0], u"x"_s); }),
             DbError::Kind::InvalidValue);
    QCOMPARE(failureOf([&] { page.add(name, page.groups()[0], u"x"_s); }),
             DbError::Kind::Duplicate);
    // An empty password is refused, and the count below shows no role was made.
    QCOMPARE(failureOf([&] { page.add(c.loginName(u"empty"_s), page.groups()[0], QString()); }),
             DbError::Kind::InvalidValue);
    QCOMPARE(c.db.admin(u"SELECT count(*) FROM pg_roles WHERE rolname = $1"_s,
                        {c.loginName(u"empty"_s)}),
             u"0"_s);

    // Afterwards only the new password logs on.
    page.changePassword(name, u"new one"_s);
    QVERIFY(canLogOn(c.db, name, u"new one"_s));
    QVERIFY(!canLogOn(c.db, name, password));

    // Nobody else may do any of it, and nobody deletes himself.
    Login staff(c.db, u"t_staff"_s);
    UsersPageModel refused(staff.gateway(), u"t_staff"_s);
    QCOMPARE(failureOf([&] { refused.add(c.loginName(u"x"_s), u"Operators"_s, u"x"_s); }),
             DbError::Kind::PermissionDenied);
    QCOMPARE(failureOf([&] { refused.changePassword(name, u"mine"_s); }),
             DbError::Kind::PermissionDenied);
    // Even management cannot delete its own login.
    QCOMPARE(failureOf([&] { page.remove(page.indexOf(u"t_boss"_s)); }),
             DbError::Kind::PermissionDenied);

    // After removal the login is no longer listed and can no longer log on.
    page.remove(page.indexOf(name));
    QCOMPARE(page.indexOf(name), -1);
    QVERIFY(!canLogOn(c.db, name, u"new one"_s));
}

void TestSettings::ownPasswordChangeChecksTheOldOne() {
    ZK_REQUIRE_DATABASE();
    Club c;
    UsersPageModel users(c.boss.gateway(), u"t_boss"_s);
    users.reread();
    const QString name = c.loginName(u"desk"_s);
    // A login of the test's own, so changing its password affects no other test.
    users.add(name, users.groups()[0], u"first"_s);

    ConnectParams params = c.db.login(name);
    params.password = u"first"_s;
    Login d(params);
    TformPassChange dialog(d.core());
    dialog.show();
    const auto type = [&](const char* edit, const QString& text) {
        dialog.findChild<QLineEdit*>(QLatin1String(edit))->setText(text);
    };
    type("editOldPass", u"wrong"_s);
    type("editNewPass", u"second"_s);
    type("editRepeatPass", u"secondx"_s);
    // OK stays disabled while the new and repeated passwords differ.
    QVERIFY(!dialog.findChild<QPushButton*>(u"butOk"_s)->isEnabled());
    type("editRepeatPass", u"second"_s);
    // The wrong old password gives one error and closes the dialog, and the first password still
    // works.
    dialog.changePassword();
    QCOMPARE(d.ui.errors.size(), 1);
    QVERIFY(!dialog.isVisible());
    QVERIFY(canLogOn(c.db, name, u"first"_s));

    dialog.show();
    type("editOldPass", u"first"_s);
    type("editNewPass", u"sec'ond"_s);
    type("editRepeatPass", u"sec'ond"_s);
    dialog.changePassword();
    // The second change adds no error, and the event log names the login.
    QCOMPARE(d.ui.errors.size(), 1);
    QCOMPARE(d.events.last(), Translate("PassChanged") + u' ' + name);
    QVERIFY(canLogOn(c.db, name, u"sec'ond"_s));
}

void TestSettings::rightsChangeAtTheNextLogon() {
    ZK_REQUIRE_DATABASE();
    Club c;
    Login& d = c.boss;
    RightsPageModel page(d.gateway());
    page.reread();
    QVERIFY(!page.rights().isEmpty());
    int compAdd = -1;
    int bossOptions = -1;
    for (int i = 0; i < page.rights().size(); ++i) {
        const QString& f = page.rights()[i].function;
        // The manager's own right is never listed.
        QVERIFY(f != u"fnManagerRights"_s);
        compAdd = f == u"fnCompAdd"_s ? i : compAdd;
        bossOptions = f == u"fnBossOptions"_s ? i : bossOptions;
    }
    QVERIFY(compAdd >= 0 && bossOptions >= 0);
    // fnCompAdd may be changed; fnBossOptions is locked.
    QVERIFY(page.changeable(compAdd));
    QVERIFY(!page.changeable(bossOptions));
    QCOMPARE(page.rights()[compAdd].displayName, Translate("fnCompAddName"));

    Login staffBefore(c.db, u"t_staff"_s);
    QVERIFY(staffBefore.core().actions().ActionAllowed(Action::fnCompAdd));
    const RightsPageModel::Right before = page.rights()[compAdd];
    page.store(compAdd, false, before.admins, true);
    QVERIFY(!page.rights()[compAdd].operators);
    // A desk already logged on keeps its rights. The change shows only for a new logon.
    QVERIFY2(staffBefore.core().actions().ActionAllowed(Action::fnCompAdd),
             "a logged-on operator keeps his rights until he logs on again");
    Login staffAfter(c.db, u"t_staff"_s);
    QVERIFY(!staffAfter.core().actions().ActionAllowed(Action::fnCompAdd));

    // The page and the database agree on every right: a right the page lets a manager give to
    // staff is one the database takes, and a locked one is refused.
    for (int i = 0; i < page.rights().size(); ++i) {
        const RightsPageModel::Right r = page.rights()[i];
        // Tries to give the right to staff. Where that is allowed, it is put back to its old value
        // so the next right starts from the stored state.
        const auto give = [&] { page.store(i, true, r.admins, true); };
        if (page.changeable(i)) {
            // A DbError::Kind of -1 from failureOf is taken here as no failure at all.
            QVERIFY2(failureOf(give) == DbError::Kind(-1), qPrintable(r.function));
            page.store(i, r.operators, r.admins, true);
        } else {
            QVERIFY2(failureOf(give) == DbError::Kind::PermissionDenied, qPrintable(r.function));
        }
    }
    const auto lastSessions =
        std::find_if(page.rights().begin(), page.rights().end(),
                     [](const auto& r) { return r.function == u"fnLastSessions"_s; });
    // fnLastSessions is listed and marked for management only.
    QVERIFY(lastSessions != page.rights().end() && lastSessions->managementOnly);

    // Management keeps its own rights, and nobody else may change any.
    QCOMPARE(failureOf([&] { page.store(bossOptions, true, false, true); }),
             DbError::Kind::PermissionDenied);
    RightsPageModel refused(staffAfter.gateway());
    refused.reread();
    // Staff can change no right.
    QCOMPARE(failureOf([&] { refused.store(compAdd, true, true, true); }),
             DbError::Kind::PermissionDenied);
}

void TestSettings::tariffPageButtons_data() {
    QTest::addColumn<bool>("variant");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("offered");
    // The letters name the enabled buttons in the fixed order add, update, remove, move up, so
    // each expected string keeps that order.
    QTest::addColumn<QString>("enabled");  // a: add, u: update, r: remove, m: move up
    QTest::newRow("tariffs: nothing chosen or typed") << false << false << false << false << "";
    QTest::newRow("tariffs: chosen") << false << true << false << true << "rm";
    // A chosen tariff with typed changes gets update. Add comes only when the typed name is
    // offered as new.
    QTest::newRow("tariffs: chosen and typed") << false << true << true << false << "urm";
    QTest::newRow("tariffs: a new name typed") << false << true << true << true << "aurm";
    QTest::newRow("tariffs: typed, nothing chosen") << false << false << true << true << "a";
    QTest::newRow("tariffs: typed, nothing to add") << false << false << true << false << "";
    QTest::newRow("variants: nothing") << true << false << false << false << "";
    // Variants never get a move-up button.
    QTest::newRow("variants: chosen") << true << true << false << false << "r";
    QTest::newRow("variants: chosen and typed") << true << true << true << true << "aur";
    QTest::newRow("variants: typed, nothing chosen") << true << false << true << false << "";
}

void TestSettings::tariffPageButtons() {
    QFETCH(bool, variant);
    QFETCH(bool, chosen);
    QFETCH(bool, typed);
    QFETCH(bool, offered);
    QFETCH(QString, enabled);
    const TariffEditorModel::Buttons b =
        variant ? TariffEditorModel::variantButtons(chosen, typed, offered)
                : TariffEditorModel::tariffButtons(chosen, typed, offered);
    QString got;
    // Builds the letters in the fixed order a, u, r, m.
    for (const auto& [on, letter] : {std::pair{b.add, u'a'}, std::pair{b.update, u'u'},
                                     std::pair{b.remove, u'r'}, std::pair{b.moveUp, u'm'}}) {
        if (on) {
            got += QChar(letter);
        }
    }
    QCOMPARE(got, enabled);
}

void TestSettings::variantDaysBothWays_data() {
    QTest::addColumn<QString>("stored");
    // Monday comes first, and x marks a ticked day.
    QTest::addColumn<QString>("ticked");  // Monday first, x for a tick
    QTest::addColumn<QString>("written");
    QTest::newRow("every day") << "1234567"
                               << "xxxxxxx"
                               << "1234567";
    QTest::newRow("weekend") << "67"
                             << ".....xx"
                             << "67";
    QTest::newRow("none") << ""
                          << "......."
                          << "";
    // Each digit 1 to 7 ticks its day in any order; daysOf writes the digits in ascending order.
    QTest::newRow("out of order is read") << "71"
                                          << "x.....x"
                                          << "17";
    // Anything but the digits 1 to 7 is ignored: letters, 8, 0 and blanks.
    QTest::newRow("stray characters are no days") << "1a8 0"
                                                  << "x......"
                                                  << "1";
}

void TestSettings::variantDaysBothWays() {
    QFETCH(QString, stored);
    QFETCH(QString, ticked);
    QFETCH(QString, written);
    const TariffEditorModel::WeekTicks ticks = TariffEditorModel::ticksOf(stored);
    QString got;
    for (const bool t : ticks) {
        got += t ? u'x' : u'.';
    }
    QCOMPARE(got, ticked);
    QCOMPARE(TariffEditorModel::daysOf(ticks), written);
}

void TestSettings::aRefusedClientOptionChangesNothing() {
    ZK_REQUIRE_DATABASE();
    Club c;
    Login staff(c.db, u"t_staff"_s);
    ToptClientType& running = staff.core().clientOptions();
    const QString before = running.MessCompFree;
    const qint32 minutesBefore = staff.core().options().TasksTemplateAutoKillMins;
    ClientOptionsPageModel refused(staff.gateway(), staff.core().options(), running);
    refused.load();
    // The staff change is refused, and neither the running client options nor the running kill
    // minutes change. The draft reaches the running options only once it is stored.
    QCOMPARE(failureOf([&] {
                 refused.change([](ClientOptionsPageModel::Draft& d) {
                     d.client.MessCompFree = u"changed"_s;
                     d.autoKillMinutes = 99;
                 });
             }),
             DbError::Kind::PermissionDenied);
    QCOMPARE(running.MessCompFree, before);
    QCOMPARE(staff.core().options().TasksTemplateAutoKillMins, minutesBefore);

    ClientOptionsPageModel page(c.boss.gateway(), c.boss.core().options(),
                                c.boss.core().clientOptions());
    page.load();
    // A stored change shows in the running options and in the registry under the ZK3Client_ key.
    page.change(
        [](ClientOptionsPageModel::Draft& d) { d.client.MessCompFree = u"Free, take it"_s; });
    QCOMPARE(c.boss.core().clientOptions().MessCompFree, u"Free, take it"_s);
    QCOMPARE(c.db.admin(u"SELECT value FROM registry WHERE key = 'ZK3Client_MessCompFree'"_s),
             u"Free, take it"_s);
}

void TestSettings::clubOptionsAreStoredUnderTheirKeys_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Long repair is kept within 0 to 360 minutes, and a non-number becomes 0. VIPk is capped at
    // 500, and MaxComputers is kept within 1 to 1000.
    QTest::newRow("long repair above the day") << u"MinutsForLongRepair"_s << u"2000"_s << u"360"_s;
    QTest::newRow("long repair below 0") << u"MinutsForLongRepair"_s << u"-5"_s << u"0"_s;
    QTest::newRow("long repair no number") << u"MinutsForLongRepair"_s << u"abc"_s << u"0"_s;
    QTest::newRow("VIP above 500") << u"VIPk"_s << u"900"_s << u"500"_s;
    QTest::newRow("computers for a large club") << u"MaxComputers"_s << u"300"_s << u"300"_s;
    QTest::newRow("computers above 1000") << u"MaxComputers"_s << u"5000"_s << u"1000"_s;
    QTest::newRow("no computers") << u"MaxComputers"_s << u"0"_s << u"1"_s;
    // Choices are stored by the translated text typed: the post-pay text as 1, prepay as 0.
    QTest::newRow("post-pay") << u"PostPayMode"_s << Translate("ModePostpay") << u"1"_s;
    QTest::newRow("prepay") << u"PostPayMode"_s << Translate("ModePrepay") << u"0"_s;
    QTest::newRow("yes") << u"OnlyPrePayMode"_s << Translate("Yes") << u"1"_s;
    // Money and text are stored as typed, comma and apostrophes included. The gateway address is
    // trimmed.
    QTest::newRow("money with a comma") << u"StartMoneyMinimum"_s << u"7,5"_s << u"7,5"_s;
    QTest::newRow("text as typed") << u"ClubName"_s << u"Joe's 'Net"_s << u"Joe's 'Net"_s;
    QTest::newRow("gateway address") << u"UnixServerIP"_s << u" 192.168.0.9 "_s << u"192.168.0.9"_s;
}

void TestSettings::clubOptionsAreStoredUnderTheirKeys() {
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    ZK_REQUIRE_DATABASE();
    Club c;
    ClubOptionsPageModel page(c.boss.gateway());
    page.reread(c.boss.core().options(), c.boss.core().clientOptions());
    // Fourteen rows in a fixed order, the last being VIPk.
    QCOMPARE(page.rows().size(), 14);
    QCOMPARE(QString(page.rows().last().key.name), u"VIPk"_s);
    int row = -1;
    for (int i = 0; i < page.rows().size(); ++i) {
        row = page.rows()[i].key.name == key ? i : row;
    }
    QVERIFY(row >= 0);
    // Each row's name and help are the translations of its key and of its key plus "Info".
    QCOMPARE(page.rows()[row].name, Translate(key));
    QCOMPARE(page.help(row), Translate(key + u"Info"_s));
    page.store(row, typed);
    QCOMPARE(c.db.admin(u"SELECT value FROM registry WHERE key = $1"_s, {key}), stored);
    // The running server takes it at the next load of the options.
    page.reread(c.boss.core().options(), c.boss.core().clientOptions());
    if (key == u"StartMoneyMinimum"_s) {
        QCOMPARE(c.boss.core().options().StartMoneyMinimum, 7.5);
    }
}

void TestSettings::clubOptionsRefuseWhatCannotBeStored() {
    ZK_REQUIRE_DATABASE();
    Club c;
    ClubOptionsPageModel page(c.boss.gateway());
    page.reread(c.boss.core().options(), c.boss.core().clientOptions());
    const int minimum = 5;
    // Row 5 is StartMoneyMinimum and row 10 is UnixServerIP. Reordering the rows breaks these
    // indices.
    QCOMPARE(QString(page.rows()[minimum].key.name), u"StartMoneyMinimum"_s);
    for (const QString& typed : {u"abc"_s, u"-1"_s, u"inf"_s}) {
        // Text, a negative sum and infinity are refused before anything is written, leaving both
        // the registry and the row at 5.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, page.store(minimum, typed));
    }
    QCOMPARE(c.db.admin(u"SELECT value FROM registry WHERE key = 'StartMoneyMinimum'"_s), u"5"_s);
    QCOMPARE(page.rows()[minimum].value, u"5"_s);
    // a typo in the gateway's address would drop every internet message
    const int gateway = 10;
    QCOMPARE(QString(page.rows()[gateway].key.name), u"UnixServerIP"_s);
    for (const QString& typed : {u"192.168.0.300"_s, u"192.168.0.09"_s, u"gateway"_s, u""_s}) {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, page.store(gateway, typed));
    }
    QCOMPARE(c.db.admin(u"SELECT value FROM registry WHERE key = 'UnixServerIP'"_s),
             u"127.0.0.1"_s);

    Login staff(c.db, u"t_staff"_s);
    ClubOptionsPageModel refused(staff.gateway());
    refused.reread(staff.core().options(), staff.core().clientOptions());
    // Staff may store no club option.
    QCOMPARE(failureOf([&] { refused.store(minimum, u"0"_s); }), DbError::Kind::PermissionDenied);
}

void TestSettings::clientNumbersKeepTheirRange_data() {
    using Rule = ClientOptionsPageModel::Number (*)(const QString&);
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    // Each rule turns typed text into the value stored. shown is the text put back into the edit
    // when the value was corrected, and is empty when the edit keeps what was typed.
    const Rule block = &ClientOptionsPageModel::autoBlockMinutes;
    const Rule restart = &ClientOptionsPageModel::autoRestartSeconds;
    const Rule kill = &ClientOptionsPageModel::autoKillMinutes;
    // Block minutes below 1 become 10 and are shown. A non-number also becomes 10 but is not
    // shown.
    QTest::newRow("block 0") << block << u"0"_s << 10 << u"10"_s;
    QTest::newRow("block -3") << block << u"-3"_s << 10 << u"10"_s;
    QTest::newRow("block abc") << block << u"abc"_s << 10 << QString();
    QTest::newRow("block 15") << block << u"15"_s << 15 << QString();
    // Restart seconds may be 0, while a negative number becomes 30.
    QTest::newRow("restart -5") << restart << u"-5"_s << 30 << u"30"_s;
    QTest::newRow("restart abc") << restart << u"abc"_s << 30 << QString();
    QTest::newRow("restart 0") << restart << u"0"_s << 0 << QString();
    // A negative kill time becomes 0 and is shown. A non-number becomes 2.
    QTest::newRow("kill -5") << kill << u"-5"_s << 0 << u"0"_s;
    QTest::newRow("kill abc") << kill << u"abc"_s << 2 << QString();
    QTest::newRow("kill 45") << kill << u"45"_s << 45 << QString();
}

void TestSettings::clientNumbersKeepTheirRange() {
    using Rule = ClientOptionsPageModel::Number (*)(const QString&);
    QFETCH(Rule, rule);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    const ClientOptionsPageModel::Number n = rule(typed);
    QCOMPARE(n.value, stored);
    QCOMPARE(n.shown.value_or(QString()), shown);
}

void TestSettings::clientSoundsAndShell() {
    using Voice = ClientOptionsPageModel::Voice;
    // With sounds off the value is 0 whatever the voice; with sounds on, English is 1 and Russian
    // 2. voiceOf reads the same codes back.
    QCOMPARE(ClientOptionsPageModel::soundsValue(false, Voice::Russian), u"0"_s);
    QCOMPARE(ClientOptionsPageModel::soundsValue(true, Voice::English), u"1"_s);
    QCOMPARE(ClientOptionsPageModel::soundsValue(true, Voice::Russian), u"2"_s);
    QCOMPARE(ClientOptionsPageModel::voiceOf(u"2"_s), Voice::Russian);
    QCOMPARE(ClientOptionsPageModel::voiceOf(u"1"_s), Voice::English);
    QCOMPARE(ClientOptionsPageModel::voiceOf(u"0"_s), Voice::None);
    // "unknown" is the first entry and "runpad" the second, while "explorer" is not in the list.
    QCOMPARE(ClientOptionsPageModel::shellEntry(u"unknown"_s), 0);
    QCOMPARE(ClientOptionsPageModel::shellEntry(u"runpad"_s), 1);
    QCOMPARE(ClientOptionsPageModel::shellEntry(u"explorer"_s), -1);
    QCOMPARE(ClientOptionsPageModel::shellMode(1), u"runpad"_s);
}

void TestSettings::clientOptionsAreStoredAndLeavingStoresThemAgain() {
    ZK_REQUIRE_DATABASE();
    Club c;
    const auto stored = [&](const char* key) {
        return c.db.admin(u"SELECT value FROM registry WHERE key = $1"_s, {QLatin1String(key)});
    };
    TformBossOptions window(c.boss.core(), c.boss.server().accounts(), c.boss.ui);
    window.show();
    auto* tree = window.findChild<QTreeWidget*>(u"tvBossOptions"_s);
    // A snapshot of the whole registry, to prove that showing the page stores nothing.
    const QString before =
        c.db.admin(u"SELECT string_agg(key || '=' || value, ',' ORDER BY key) FROM registry"_s);
    tree->setCurrentItem(tree->topLevelItem(11));
    QVERIFY(window.findChild<QWidget*>(u"TframZK3Client"_s)->isVisible());
    QVERIFY(window.findChild<QRadioButton*>(u"rbEnglish"_s)->isChecked());
    QCOMPARE(
        c.db.admin(u"SELECT string_agg(key || '=' || value, ',' ORDER BY key) FROM registry"_s),
        before);  // showing stores nothing

    auto* minutes = window.findChild<QLineEdit*>(u"editAutoBlockMins"_s);
    // The block minutes edit is disabled until auto-block is switched on.
    QVERIFY(!minutes->isEnabled());
    window.findChild<QCheckBox*>(u"cbAutoBlock"_s)->click();
    QCOMPARE(stored("ZK3Client_sAutoBlock"), u"1"_s);
    QVERIFY(minutes->isEnabled());
    minutes->clear();
    // Typing 0 is corrected to 10 in the edit and in the store at once.
    QTest::keyClicks(minutes, u"0"_s);
    QCOMPARE(minutes->text(), u"10"_s);
    QCOMPARE(stored("ZK3Client_nAutoBlockminuts"), u"10"_s);
    window.findChild<QCheckBox*>(u"cbUseSounds"_s)->click();
    QCOMPARE(stored("ZK3Client_sUseSounds"), u"0"_s);
    // The voice only takes effect when sounds are switched back on: then 2 is stored and is in
    // force in the running options.
    window.findChild<QRadioButton*>(u"rbRussian"_s)->setChecked(true);
    window.findChild<QCheckBox*>(u"cbUseSounds"_s)->click();
    QCOMPARE(stored("ZK3Client_sUseSounds"), u"2"_s);
    QCOMPARE(c.boss.core().clientOptions().sUseSounds, u"2"_s);
    auto* kill = window.findChild<QLineEdit*>(u"editAutoKillTasksMin"_s);
    kill->clear();
    QTest::keyClicks(kill, u"abc"_s);
    // "abc" as kill minutes is stored as 2.
    QCOMPARE(stored("TasksTemplateAutoKillMins"), u"2"_s);

    // Leaving the page stores once more; moving between two other pages does not.
    c.boss.core().clientOptions().MessCompFree = u"Free, take it"_s;
    // Leaving the client options page stores the running client options once more, including a
    // change made in memory.
    tree->setCurrentItem(tree->topLevelItem(1));
    QCOMPARE(stored("ZK3Client_MessCompFree"), u"Free, take it"_s);
    c.boss.core().clientOptions().MessCompFree = u"not yet"_s;
    // Moving between two other pages does not store; OK stores again.
    tree->setCurrentItem(tree->topLevelItem(0));
    QCOMPARE(stored("ZK3Client_MessCompFree"), u"Free, take it"_s);
    window.findChild<QPushButton*>(u"butOk"_s)->click();
    QCOMPARE(stored("ZK3Client_MessCompFree"), u"not yet"_s);
}

void TestSettings::soundsAreInForceAtOnce() {
    ZK_REQUIRE_DATABASE();
    Club c;
    // A value the window has not read yet.
    c.db.store(u"bSoundLostLink"_s, u"1"_s);  // stored at another desk
    TformBossOptions window(c.boss.core(), c.boss.server().accounts(), c.boss.ui);
    window.show();
    auto* tree = window.findChild<QTreeWidget*>(u"tvBossOptions"_s);
    tree->setCurrentItem(tree->topLevelItem(7));
    // Showing the sounds page rereads the store, updating both the checkbox and the running
    // options.
    QVERIFY(window.findChild<QCheckBox*>(u"cbControlOff"_s)->isChecked());
    QVERIFY(c.boss.core().options().bSoundLostLink);
    // A click changes the running option and the registry at once.
    window.findChild<QCheckBox*>(u"cbActivateWin"_s)->click();
    QVERIFY(!c.boss.core().options().bSwitchToZK3Win);
    QCOMPARE(c.db.admin(u"SELECT value FROM registry WHERE key = 'bSwitchToZK3Win'"_s), u"0"_s);
    window.findChild<QCheckBox*>(u"cbPrepayStop"_s)->click();
    QVERIFY(c.boss.core().options().bSoundNegativeBalance);
    // Switching on the negative-balance sound also plays it once.
    QCOMPARE(c.boss.beeper.played.size(), 1);
}

void TestSettings::tariffEditorOffersAndShows() {
    using M = TariffEditorModel;
    TTarif listed;
    listed.name = u"Day"_s;
    // A tariff may be added only under a name not listed, compared case-sensitively, and only with
    // a round time.
    QVERIFY(M::tariffAddOffered({u"Night"_s, false, false, u"60"_s, u"1"_s}, {listed}));
    QVERIFY(!M::tariffAddOffered({u"Day"_s, false, false, u"60"_s, u"1"_s}, {listed}));
    QVERIFY(M::tariffAddOffered({u"day"_s, false, false, u"60"_s, u"1"_s}, {listed}));
    QVERIFY(!M::tariffAddOffered({u"Night"_s, false, false, QString(), u"1"_s}, {listed}));
    TTarifVariants morning;
    morning.name = u"Morning"_s;
    // A variant needs a new name and a round time, but not any days.
    QVERIFY(
        !M::variantAddOffered({u"Morning"_s, 0, 0, u"30"_s, u"1"_s, false, false, 60}, {morning}));
    QVERIFY(!M::variantAddOffered({u"Evening"_s, 0, 0, QString(), u"1"_s, false, false, 60},
                                  {morning}));
    QVERIFY(M::variantAddOffered({u"Evening"_s, 0, 0, u"30"_s, QString(), false, false, 60},
                                 {morning}));
    // A round time that is no number becomes 1.
    QCOMPARE(M::roundTimeOf(u"abc"_s), 1);
    QCOMPARE(M::roundTimeOf(u"300"_s), 300);
    // The full week reads as the translated "All". Other days are short names each followed by a
    // space.
    QCOMPARE(M::daysText(u"1234567"_s), Translate("All"));
    QCOMPARE(M::daysText(u"135"_s),
             ShortDayName(1) + u' ' + ShortDayName(3) + u' ' + ShortDayName(5) + u' ');
    TTarifVariants v;
    // A condition is stored as operator, slash and minutes, and shown with a space between.
    // Minutes that are no number become 60.
    v.setCondition(u">=/90"_s);
    QCOMPARE(M::conditionText(v), u">= 90"_s);
    v.setCondition(u">=/abc"_s);
    QCOMPARE(v.conditionMinutes, 60);
    v.setCondition(QString());
    QCOMPARE(M::conditionText(v), QString());
}

void TestSettings::tariffsAreEditedAndPriceAsTheExampleSays() {
    ZK_REQUIRE_DATABASE();
    Club c;
    TariffEditorModel page(c.boss.gateway());
    page.rereadTariffs();
    // A step of money that is no sum above 0 is refused before anything is sent.
    for (const QString& money : {u"0"_s, u"abc"_s, u"-1"_s}) {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 page.addTariff({u"Late"_s, false, false, u"60"_s, money}));
    }
    // "abc" as round time is stored as 1, and "0,5" as 0.5.
    page.addTariff({u"Late"_s, true, false, u"abc"_s, u"0,5"_s});
    QCOMPARE(page.tariffs().size(), 1);
    QCOMPARE(page.tariffs()[0].roundtime, quint16(1));
    QCOMPARE(page.tariffs()[0].roundmoney, 0.5);
    page.updateTariff(0, {u"Late"_s, true, false, u"60"_s, u"1"_s});
    QCOMPARE(failureOf([&] {
                 page.addTariff({u"Late"_s, false, false, u"60"_s, u"1"_s});
             }),
             DbError::Kind::Duplicate);

    // Times of day are fractions of a day: 10/24 is 10:00, 22/24 is 22:00 and 6/24 is 6:00.
    const double ten = 10 / 24.0;
    const double night = 22 / 24.0;
    const double six = 6 / 24.0;
    page.rereadVariants(0);
    // Every change here keeps the whole week covered, so none of them waits for a yes.
    const TariffEditorModel::Confirm no = [](const QString&) { return false; };
    QVERIFY(page.addVariant({u"Day"_s, 0, 0, u"60"_s, u"1234567"_s, false, false, 60}, no));
    QVERIFY(page.addVariant({u"Night"_s, night, six, u"30"_s, u"1234567"_s, false, false, 60}, no));
    QVERIFY(page.addVariant(
        {u"Night packet"_s, night, six, u"100"_s, u"1234567"_s, true, false, 60}, no));
    // A price that is no number is refused before the database is asked.
    QVERIFY_THROWS_EXCEPTION(
        std::invalid_argument,
        page.addVariant({u"x"_s, ten, 0, u"cheap"_s, u"1"_s, false, false, 60}, no));
    // A variant name already used within the tariff is a Duplicate.
    QCOMPARE(failureOf([&] {
                 page.addVariant({u"Day"_s, ten, 0, u"5"_s, u"1"_s, false, false, 60}, no);
             }),
             DbError::Kind::Duplicate);
    QCOMPARE(page.variants().size(), 3);

    // 23:00 on a Monday: 100 at 30 an hour lasts 3:20, past midnight; on a VIP computer (20 %
    // more) 83.33 lasts 2:46; the night packet is on sale.
    c.boss.core().options().VIPk = 20;
    // A Monday at 23:00, when the night variant at 30 an hour applies.
    const TDateTime monday = TDateTime::encode(2026, 12, 14, 23, 0);
    const QStringList shown =
        TariffEditorModel::example(page.tariffs()[0], c.boss.core().options(), monday, 100);
    const QString day = Translate("Monday");
    QCOMPARE(shown.size(), 3);
    // 100 at 30 an hour buys 200 minutes, which is 3:20 and ends at 02:20. On a VIP computer 100 /
    // 1.2 = 83.33 buys 166 minutes, 2:46, ending at 01:46. The packet's 100 costs 120 on VIP.
    QCOMPARE(shown[0],
             Translate("TariffExample").arg(u"23:00"_s, day, u"100.00"_s, u"3:20"_s, u"02:20"_s));
    QCOMPARE(
        shown[1],
        Translate("TariffExampleVip").arg(u"23:00"_s, day, u"100.00"_s, u"2:46"_s, u"01:46"_s));
    QCOMPARE(shown[2],
             Translate("TariffExamplePacket")
                 .arg(u"Night packet"_s, u"22:00"_s, u"06:00"_s, u"100.00"_s, u"120.00"_s));

    // An operator who logs on afterwards prices with exactly this tariff.
    Login staff(c.db, u"t_staff"_s);
    // Staff loads the tariffs at logon. VIPk is set on staff's own options before the example must
    // come out word for word the same.
    const int loaded = staff.club().tariffs().indexOfId(page.tariffs()[0].id);
    QVERIFY(loaded >= 0);
    staff.core().options().VIPk = 20;
    QCOMPARE(TariffEditorModel::example(staff.club().tariffs().at(loaded), staff.core().options(),
                                        monday, 100),
             shown);
    TariffEditorModel refused(staff.gateway());
    refused.rereadTariffs();
    // Staff may not reorder tariffs.
    QCOMPARE(failureOf([&] { refused.moveUp(0); }), DbError::Kind::PermissionDenied);

    // Deleting the packet leaves the week covered, so no confirmation is needed.
    QVERIFY(page.deleteVariant(2, no));
    QCOMPARE(page.variants().size(), 2);
    page.deleteTariff(0);
    QVERIFY(page.tariffs().isEmpty());
}

void TestSettings::goodsPageOffers_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("update");
    QTest::newRow("new item") << u"Tea"_s << u"1"_s << -1 << true << false;
    // A listed name with no row chosen offers neither add nor update.
    QTest::newRow("listed name") << u"Coffee"_s << u"3"_s << -1 << false << false;
    QTest::newRow("chosen, nothing changed") << u"Coffee"_s << u"2.50"_s << 0 << false << false;
    // A comma price equal to the listed one is no change.
    QTest::newRow("chosen, same price with a comma")
        << u"Coffee"_s << u"2,5"_s << 0 << false << false;
    QTest::newRow("chosen, new price") << u"Coffee"_s << u"2.75"_s << 0 << false << true;
    // A new name for a chosen row offers both adding it and renaming the row. Remove is offered
    // whenever a row is chosen.
    QTest::newRow("chosen, new name") << u"Espresso"_s << u"2.50"_s << 0 << true << true;
    QTest::newRow("no price") << u"Tea"_s << QString() << 0 << false << false;
}

void TestSettings::goodsPageOffers() {
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(int, selected);
    QFETCH(bool, add);
    QFETCH(bool, update);
    ZK_REQUIRE_DATABASE();
    Club c;
    // One listed item, Coffee at 2.5, seeded through the admin connection.
    c.db.admin(u"INSERT INTO servicesbase (name, price) VALUES ('Coffee', 2.5)"_s);
    GoodsPageModel page(c.boss.gateway(), c.boss.core().sideline());
    page.reread();
    const GoodsPageModel::Offer o = page.offer(name, price, selected);
    QCOMPARE(o.add, add);
    QCOMPARE(o.update, update);
    QCOMPARE(o.remove, selected >= 0);
}

void TestSettings::goodsAreInForceAtOnce() {
    ZK_REQUIRE_DATABASE();
    Club c;
    TSideline& sideline = c.boss.core().sideline();
    QCOMPARE(sideline.count(), 0);  // loaded at logon, empty
    GoodsPageModel page(c.boss.gateway(), sideline);
    // The apostrophe is stored as an asterisk, and the comma price as 1.50. The running list
    // changes at once, and the original name then has no price (0).
    page.add(u"Jack's tea"_s, u"1,5"_s);
    QCOMPARE(sideline.count(), 1);
    QCOMPARE(sideline.items()[0].name, u"Jack*s tea"_s);
    QCOMPARE(moneyText(sideline.PriceOf(u"Jack*s tea"_s)), u"1.50"_s);
    QCOMPARE(sideline.PriceOf(u"Jack's tea"_s), 0.0);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, page.add(u"Water"_s, u"cheap"_s));
    // Duplicates are judged by the stored name.
    QCOMPARE(failureOf([&] { page.add(u"Jack*s tea"_s, u"2"_s); }), DbError::Kind::Duplicate);
    page.update(0, u"Green tea"_s, u"2.25"_s);
    QCOMPARE(sideline.items()[0].name, u"Green tea"_s);
    QCOMPARE(sideline.PriceOf(u"Green tea"_s), 2.25);

    Login staff(c.db, u"t_staff"_s);
    // A desk logging on afterwards sees the new price.
    QCOMPARE(staff.core().sideline().PriceOf(u"Green tea"_s), 2.25);  // loaded at logon
    GoodsPageModel refused(staff.gateway(), staff.core().sideline());
    refused.reread();
    QCOMPARE(failureOf([&] { refused.remove(0); }), DbError::Kind::PermissionDenied);

    page.remove(0);
    QCOMPARE(sideline.count(), 0);
}

void TestSettings::discountTableRefusesDuplicates() {
    ZK_REQUIRE_DATABASE();
    Club c;
    DiscountPageModel page(c.boss.gateway(), c.boss.server().accounts(),
                           c.boss.core().clientOptions());
    const auto table = [&] {
        QStringList rows;
        for (const DiscountRow& r : page.rows()) {
            rows << FormatProcMoney(r.summary) + u'>' + QString::number(r.discount);
        }
        return rows.join(u", "_s);
    };
    // add returns an empty string on success, or the translated DiscountExists text.
    QCOMPARE(page.add(u"500"_s, u"5"_s), QString());
    QCOMPARE(page.add(u"1000"_s, u"10"_s), QString());
    const QString exists = Translate("DiscountExists");
    // A sum or a percentage already used counts as existing: 1500 at 5 % clashes on the
    // percentage, and "1000,0" clashes on the sum.
    QCOMPARE(page.add(u"1500"_s, u"5"_s), exists);
    QCOMPARE(page.add(u"1000,0"_s, u"15"_s), exists);
    QCOMPARE(page.add(u"1500"_s, u"15"_s), QString());
    // The row being edited is left out of the comparison.
    QCOMPARE(page.update(1, u"1000"_s, u"12"_s), QString());  // the row is not its own rival
    QCOMPARE(page.update(1, u"500"_s, u"12"_s), exists);
    QCOMPARE(page.add(u"250.5"_s, u"2"_s), QString());
    // Rows are kept sorted by sum, with FormatProcMoney dropping trailing zeros.
    QCOMPARE(table(), u"250.5>2, 500>5, 1000>12, 1500>15"_s);
    // Row 0 is changed to 250.75 and then removed, leaving the three larger rows.
    QCOMPARE(page.update(0, u"250,75"_s, u"3"_s), QString());
    page.remove(0);
    QCOMPARE(table(), u"500>5, 1000>12, 1500>15"_s);

    QCOMPARE(DiscountPageModel::offer(u"1"_s, u"2"_s, -1, false),
             (DiscountPageModel::Offer{true, false, false}));
    QCOMPARE(DiscountPageModel::offer(QString(), u"2"_s, 0, true),
             (DiscountPageModel::Offer{false, true, true}));
    QCOMPARE(DiscountPageModel::offer(u"1"_s, u"2"_s, 0, false),
             (DiscountPageModel::Offer{true, false, true}));

    Login staff(c.db, u"t_staff"_s);
    DiscountPageModel refused(staff.gateway(), staff.server().accounts(),
                              staff.core().clientOptions());
    // Staff may add no discount.
    QCOMPARE(failureOf([&] { refused.add(u"2000"_s, u"20"_s); }), DbError::Kind::PermissionDenied);
}

void TestSettings::accountSwitchesAreStoredAtOnce() {
    ZK_REQUIRE_DATABASE();
    Club c;
    const auto stored = [&](const QString& key) {
        return c.db.admin(u"SELECT value FROM registry WHERE key = $1"_s, {key});
    };
    // Stored before the logon, so the desk starts with the account system on.
    c.db.store(u"AccountSystem\\bEnabled"_s, u"1"_s);
    Login boss(c.db, u"t_boss"_s);
    const qsizetype noticesOfLogon = boss.ui.notices.size();
    TformBossOptions window(boss.core(), boss.server().accounts(), boss.ui);
    window.show();
    auto* tree = window.findChild<QTreeWidget*>(u"tvBossOptions"_s);
    const QString before =
        c.db.admin(u"SELECT string_agg(key || '=' || value, ',' ORDER BY key) FROM registry"_s);
    tree->setCurrentItem(tree->topLevelItem(2));
    auto* active = window.findChild<QCheckBox*>(u"cbActive"_s);
    QVERIFY(active->isChecked());
    // Showing the page neither notifies nor stores.
    QCOMPARE(boss.ui.notices.size(), noticesOfLogon);  // showing the page shows and stores nothing
    QCOMPARE(
        c.db.admin(u"SELECT string_agg(key || '=' || value, ',' ORDER BY key) FROM registry"_s),
        before);

    // Switching off stores 0 both for the account system and for card support on the clients, and
    // the core turns it off at once, without a notice.
    active->click();
    QCOMPARE(stored(u"AccountSystem\\bEnabled"_s), u"0"_s);
    QCOMPARE(stored(u"ZK3Client_sAllowCardsSupport"_s), u"0"_s);
    QVERIFY(!boss.core().accountSystemOn());
    QCOMPARE(boss.ui.notices.size(), noticesOfLogon);
    // Switching on stores 1 for both and shows one notice, AccountsIsTesting, which offers no
    // choice.
    active->click();
    QCOMPARE(stored(u"AccountSystem\\bEnabled"_s), u"1"_s);
    QCOMPARE(stored(u"ZK3Client_sAllowCardsSupport"_s), u"1"_s);
    QVERIFY(boss.core().accountSystemOn());
    QCOMPARE(boss.ui.notices.size(), noticesOfLogon + 1);
    QCOMPARE(boss.ui.notices.last().text, Translate("AccountsIsTesting"));
    QVERIFY(!boss.ui.notices.last().offered);

    auto* warning = window.findChild<QLineEdit*>(u"editWarningAddedSumma"_s);
    warning->selectAll();
    // An emptied warning sum is stored as 100. Typing "250,5" afterwards stores 250.5.
    QTest::keyClick(warning, Qt::Key_Delete);
    QCOMPARE(stored(u"AccountSystem\\warningAddedSumma"_s), u"100"_s);
    QTest::keyClicks(warning, u"250,5"_s);
    QCOMPARE(stored(u"AccountSystem\\warningAddedSumma"_s), u"250.5"_s);
    // The security-code switch is stored and takes effect in the running accounts at once.
    window.findChild<QCheckBox*>(u"cbSecCodes"_s)->click();
    QCOMPARE(stored(u"AccountSystem\\bUseSecurityCodes"_s), u"1"_s);
    QVERIFY(boss.server().accounts().bUseSecurityCodes);
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"

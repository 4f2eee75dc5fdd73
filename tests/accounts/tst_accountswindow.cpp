// The accounts window and its amount dialog against a real club database: what the desk and the
// management may do with an account, the limits on the money, and the window's language.
#include "accounts/AccountsWindowModel.h"
#include "accounts/InputSummModel.h"
#include "accounts/frmAccounts.h"
#include "accounts/zkaccounts.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "support/CustomerLogonCheck.h"
#include "support/FailureOf.h"
#include "support/GatewaySession.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace zk;
using namespace zk::test;
using namespace Qt::StringLiterals;
using Mode = AccountsWindowModel::Mode;
using Purpose = InputSummModel::Purpose;
using Kind = InputSummModel::Verdict::Kind;

namespace {

// A desk logged on to a test database as one login, with the account system switched on.
struct Desk : TestServer {
    // Logs on as soon as it is built, so every model made from it works with that login's rights:
    // t_staff for the desk, t_boss for management.
    Desk(const TestDatabase& db, const QString& user) : TestServer(Time::Running) {
        logOn(db, user);
    }
    TAccountSystem& accounts() { return server().accounts(); }
    // Each call builds a new model over the same gateway, account system and console.
    AccountsWindowModel model(Mode mode) {
        return AccountsWindowModel(core().gateway(), accounts(), core().console(), mode);
    }
};

// Builds an account only in memory, with no database row, so filtersAndCodes can fill the list
// with chosen ids.
TAccount plainAccount(int id, const QString& name) {
    TAccount a;
    a.id = id;
    a.name = name;
    a.isenabled = true;
    return a;
}

}  // namespace

class TestAccountsWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void init() { ZK_REQUIRE_DATABASE(); }
    void controlsFollowModeAndChoice_data();
    void controlsFollowModeAndChoice();
    void filtersAndCodes();
    void savingChecksNameDiscountAndZeroBalance();
    void passwordIsNeverShownAndReplacedOnlyWhenTyped();
    void amountVerdicts_data();
    void amountVerdicts();
    void managerRunsAnAccountThroughTheWindow();
    void deskTopsUpButCannotPayBack();
    void windowFollowsTheLanguage();
};

// Each row gives a mode and the state of the chosen account, with five expected flags in the order
// details, discount, save, top-up and blocked box.
void TestAccountsWindow::controlsFollowModeAndChoice_data() {
    QTest::addColumn<bool>("manager");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<bool>("privileged");
    QTest::addColumn<bool>("modified");
    // details, discount, save, top-up, blocked box
    QTest::addColumn<QVector<bool>>("offered");
    // With nothing chosen, the desk is offered nothing.
    QTest::newRow("desk, nothing chosen") << false << false << false << false << false << false
                                          << QVector<bool>{false, false, false, false, false};
    // Privileged and modified give the desk neither details nor save; a blocked, enabled account
    // only lets it top up and unblock.
    QTest::newRow("desk, blocked account: unblock and top-up only")
        << false << true << true << false << true << true
        << QVector<bool>{false, false, false, true, true};
    // A blocked account that is switched off cannot be unblocked at the desk, but top-up is still
    // offered.
    QTest::newRow("desk, blocked and switched off: no unblocking")
        << false << true << true << true << false << false
        << QVector<bool>{false, false, false, true, false};
    QTest::newRow("desk, account not blocked: nothing to unblock")
        << false << true << false << false << false << false
        << QVector<bool>{false, false, false, true, false};
    // Modified is set here, yet save stays off, so save needs a chosen account.
    QTest::newRow("management, nothing chosen") << true << false << false << false << false << true
                                                << QVector<bool>{false, false, false, false, false};
    // Management gets the blocked box even for an unblocked, switched-off account; discount stays
    // off without privilege and save stays off without a change.
    QTest::newRow("management, chosen, unchanged")
        << true << true << false << true << false << false
        << QVector<bool>{true, false, false, true, true};
    QTest::newRow("management, privileged and changed")
        << true << true << true << false << true << true
        << QVector<bool>{true, true, true, true, true};
}

void TestAccountsWindow::controlsFollowModeAndChoice() {
    QFETCH(bool, manager);
    QFETCH(bool, chosen);
    QFETCH(bool, blocked);
    QFETCH(bool, disabled);
    QFETCH(bool, privileged);
    QFETCH(bool, modified);
    QFETCH(QVector<bool>, offered);
    TestDatabase db;
    Desk desk(db, u"t_staff"_s);
    // controls takes its flags in the order chosen, modified, blocked, disabled, privileged, which
    // is not the column order.
    const AccountsWindowModel::Controls c =
        desk.model(manager ? Mode::Manager : Mode::Operator)
            .controls({chosen, modified, blocked, disabled, privileged});
    // The manager buttons are visible in manager mode and hidden in operator mode.
    QCOMPARE(c.managerButtonsVisible, manager);
    QCOMPARE((QVector<bool>{c.detailsEnabled, c.discountEnabled, c.saveEnabled, c.topUpEnabled,
                            c.blockedEnabled}),
             offered);
}

void TestAccountsWindow::filtersAndCodes() {
    TestDatabase db;
    Desk desk(db, u"t_staff"_s);
    TAccountSystem& accounts = desk.accounts();
    // The ids and names overlap on "10", "1" and "al", so the filters below can be told apart by
    // what they keep.
    const std::pair<int, const char*> listed[] = {{10, "Petr"},   {100, "Alex"}, {1010, "Natalia"},
                                                  {2310, "Oleg"}, {11, "Ivan"},  {2, "AL"}};
    for (const auto& [id, name] : listed) {
        accounts.add(plainAccount(id, QString::fromUtf8(name)));
    }
    // at(3) is the fourth account added, 2310 Oleg, so this depends on add keeping insertion
    // order.
    accounts.at(3).isdeleted = true;
    const AccountsWindowModel model = desk.model(Mode::Manager);
    const auto numbers = [&](const QString& number, const QString& name) {
        QVector<int> shown;
        for (const AccountsWindowModel::Row& r : model.rows(number, name)) {
            shown.append(r.number);
        }
        return shown;
    };
    // Rows keep the order the accounts were added, not numeric order, and the deleted 2310 is left
    // out.
    QCOMPARE(numbers(QString(), QString()), (QVector<int>{10, 100, 1010, 11, 2}));
    // The number filter matches anywhere in the number: "10" keeps 10, 100 and 1010, while 11 and
    // 2 do not contain it.
    QCOMPARE(numbers(u"10"_s, QString()), (QVector<int>{10, 100, 1010}));  // 2310 is deleted
    // The name filter matches anywhere in the name and ignores case: "al" keeps Alex, Natalia and
    // AL.
    QCOMPARE(numbers(QString(), u"al"_s), (QVector<int>{100, 1010, 2}));
    // Both filters must match: 2 "AL" has no "1", and 10 and 11 have no "al" in their names.
    QCOMPARE(numbers(u"1"_s, u"AL"_s), (QVector<int>{100, 1010}));
    QCOMPARE(numbers(u"7"_s, QString()), QVector<int>{});

    // Code k is k*11 padded to four digits, so each code shows its own position: k=5 gives 0055.
    QString digits;
    for (int k = 0; k < TAccount::kCodes; ++k) {
        digits += QStringLiteral("%1").arg(k * 11, 4, 10, QLatin1Char('0'));
    }
    // The card runs column by column over five lines: line one holds codes 01, 06, 11 and 16, that
    // is k = 0, 5, 10 and 15.
    const QStringList lines = AccountsWindowModel::codesCard(digits).split(u'\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.first(), u"01=0000  06=0055  11=0110  16=0165"_s);
    QCOMPARE(lines.last(), u"05=0044  10=0099  15=0154  20=0209"_s);
}

void TestAccountsWindow::savingChecksNameDiscountAndZeroBalance() {
    TestDatabase db;
    Desk boss(db, u"t_boss"_s);
    AccountsWindowModel model = boss.model(Mode::Manager);
    // add returns the new account's number; two accounts are needed so that one can clash with the
    // other's name.
    const int alex = model.add();
    const int other = model.add();
    AccountsWindowModel::Edits e;
    e.name = u"Alex"_s;
    // An empty refusal means the edits are accepted; otherwise refusalOf returns the translated
    // message.
    QCOMPARE(model.refusalOf(alex, e), QString());
    // save needs the version details reports at that moment.
    model.save(alex, model.details(alex).version, e);

    // Name clashes ignore case but need the whole name, so "Alexa" passes; "5%" and "101" are
    // refused as discounts and "15" is accepted; the zero balance must be a number, and a decimal
    // comma is accepted.
    const struct {
        const char* name;
        const char* discount;
        const char* zeroBalance;
        const char* refusal;
    } cases[] = {
        {"alex", "", "", "AccountNameTaken"},
        {"ALEX", "", "", "AccountNameTaken"},
        {"Alexa", "", "", nullptr},
        {"Oleg", "5%", "", "AccountDiscountInvalid"},
        {"Oleg", "101", "", "AccountDiscountInvalid"},
        {"Oleg", "15", "", nullptr},
        {"Oleg", "", "a lot", "AccountZeroBalanceInvalid"},
        {"Oleg", "", "-12,5", nullptr},
    };
    for (const auto& c : cases) {
        AccountsWindowModel::Edits typed;
        typed.name = QString::fromUtf8(c.name);
        typed.discount = QLatin1String(c.discount);
        typed.zeroBalance = QLatin1String(c.zeroBalance);
        // Expected refusals are compared through Translate, so they depend on the language loaded
        // in initTestCase.
        QCOMPARE(model.refusalOf(other, typed), c.refusal ? Translate(c.refusal) : QString());
    }
    // Its own name in other letters is no clash, and a deleted account's name still is one
    // for the rest of the logon.
    e.name = u"ALEX"_s;
    // "ALEX" for Alex's own account is not a clash with itself.
    QCOMPARE(model.refusalOf(alex, e), QString());
    model.remove(alex, model.details(alex).version);
    // After Alex is removed, "ALEX" is still refused for the other account.
    QCOMPARE(model.refusalOf(other, e), Translate("AccountNameTaken"));

    AccountsWindowModel::Edits oleg;
    oleg.name = u"Oleg"_s;
    oleg.privileged = true;
    oleg.discount = u"15"_s;
    oleg.zeroBalance = u"-12,5"_s;
    model.save(other, model.details(other).version, oleg);
    // The comma in "-12,5" is stored as a decimal point, and the column reads back with four
    // decimals.
    QCOMPARE(db.admin(u"SELECT privilegeddiscount || ' ' || zerobalance FROM accounts "
                      "WHERE id = $1"_s,
                      {QString::number(other)}),
             u"15 -12.5000"_s);
    // details gives the zero balance with a point and no trailing zeros.
    QCOMPARE(model.details(other).zeroBalance, u"-12.5"_s);

    // A name the database refuses leaves the account in memory as the database holds it.
    db.admin(u"INSERT INTO accounts (name) VALUES ('Taken elsewhere')"_s);
    oleg.name = u"taken ELSEWHERE"_s;
    // "taken ELSEWHERE" clashes with "Taken elsewhere", so the database also compares names
    // without regard to case.
    QCOMPARE(failureOf([&] { model.save(other, model.details(other).version, oleg); }),
             DbError::Kind::Duplicate);
    // After the refused save, the account in memory keeps the name the database holds.
    QCOMPARE(model.details(other).name, u"Oleg"_s);
}

void TestAccountsWindow::passwordIsNeverShownAndReplacedOnlyWhenTyped() {
    TestDatabase db;
    Desk boss(db, u"t_boss"_s);
    AccountsWindowModel model = boss.model(Mode::Manager);
    const int number = model.add();
    // With no password set, details shows an empty field rather than the placeholder.
    QCOMPARE(model.details(number).password, QString());  // none set yet

    const auto hash = [&] {
        return db.admin(u"SELECT password FROM accounts WHERE id = $1"_s,
                        {QString::number(number)});
    };
    AccountsWindowModel::Edits e;
    e.name = u"Ira"_s;
    model.save(number, model.details(number).version,
               e);  // the empty field was shown empty: nothing typed, nothing set
    // Saving with the password field left empty, and no password set, writes nothing to the
    // password column.
    QCOMPARE(hash(), QString());

    GatewaySession desk(db, u"t_staff"_s);
    const auto logsOnWith = [&](const QString& password) {
        return customerLogon(desk.gateway, {u"Ira"_s, 0, QString(), password}) == number;
    };
    e.password = u"s3cret"_s;
    model.save(number, model.details(number).version, e);
    const QString first = hash();
    QVERIFY(logsOnWith(u"s3cret"_s));
    // Once a password is set, details shows only the placeholder, neither the hash nor the clear
    // text.
    QCOMPARE(model.details(number).password, AccountsWindowModel::kPasswordPlaceholder);

    e.password = AccountsWindowModel::kPasswordPlaceholder;  // left as shown
    e.phone = u"+7 1"_s;
    model.save(number, model.details(number).version, e);
    // Saving with the placeholder unchanged keeps the stored hash while the phone change is saved.
    QCOMPARE(hash(), first);

    // Clearing the field is taken as a real change: the hash is replaced, the empty password logs
    // on and the old one no longer does.
    e.password.clear();  // emptied by hand: the password is now the empty one
    model.save(number, model.details(number).version, e);
    QVERIFY(hash() != first);
    QVERIFY(logsOnWith(QString()));
    QVERIFY(!logsOnWith(u"s3cret"_s));
}

// Against a balance of 30.5: top-ups start at 10, are asked about from 100 and refused past
// 1000000000; a pay-back may be any amount from above zero up to the whole balance.
void TestAccountsWindow::amountVerdicts_data() {
    QTest::addColumn<int>("purpose");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    const int up = int(Purpose::TopUp);
    const int back = int(Purpose::PayBack);
    QTest::newRow("below the minimum")
        << up << u"9.99"_s << int(Kind::Refuse) << Translate("AccountMinTopUp") + u" 10"_s;
    QTest::newRow("the minimum") << up << u"10"_s << int(Kind::Close) << QString();
    // A decimal comma is accepted, and 99.99 is still below the sum that brings up the question.
    QTest::newRow("just below the question") << up << u"99,99"_s << int(Kind::Close) << QString();
    QTest::newRow("the question's sum")
        << up << u"100"_s << int(Kind::Ask) << Translate("AccountTopUpQuestion").arg(u"100"_s);
    QTest::newRow("no number") << up << u"ten"_s << int(Kind::Refuse)
                               << Translate("AccountAmountNotNumber");
    QTest::newRow("absurd") << up << u"1e12"_s << int(Kind::Refuse)
                            << Translate("AccountAmountTooLarge") + u" 1000000000"_s;
    QTest::newRow("back: the whole balance") << back << u"30.5"_s << int(Kind::Close) << QString();
    QTest::newRow("back: a cent more")
        << back << u"30.51"_s << int(Kind::Refuse) << Translate("AccountPayBackTooMuch");
    // The top-up minimum of 10 does not apply to a pay-back.
    QTest::newRow("back: below the top-up minimum")
        << back << u"1"_s << int(Kind::Close) << QString();
    // Zero is refused with the same message as text that is not a number.
    QTest::newRow("back: nothing")
        << back << u"0"_s << int(Kind::Refuse) << Translate("AccountAmountNotNumber");
}

void TestAccountsWindow::amountVerdicts() {
    QFETCH(int, purpose);
    QFETCH(QString, typed);
    QFETCH(int, kind);
    QFETCH(QString, text);
    TestDatabase db;
    Desk boss(db, u"t_boss"_s);
    AccountsWindowModel model = boss.model(Mode::Manager);
    const int number = model.add();
    // Puts 30.5 on the balance so the pay-back rows have a limit to test against.
    model.topUp(number, 30.5);
    InputSummModel amount = model.amountModel(number, Purpose(purpose));
    // The pay-back dialog starts with the whole balance filled in; the top-up dialog starts empty.
    QCOMPARE(amount.startText(), Purpose(purpose) == Purpose::PayBack ? u"30.5"_s : QString());
    const InputSummModel::Verdict v = amount.verdict(typed);
    QCOMPARE(int(v.kind), kind);
    QCOMPARE(v.text, text);
    // okEnabled looks only at the typed text and is off in exactly the rows refused as not a
    // number, including "0".
    QCOMPARE(InputSummModel::okEnabled(typed), text != Translate("AccountAmountNotNumber"));
}

void TestAccountsWindow::managerRunsAnAccountThroughTheWindow() {
    TestDatabase db;
    Desk boss(db, u"t_boss"_s);
    // boss.ui records notices and errors and gives the answer to questions, so the window's
    // messages can be checked after each click.
    TformAccounts window(boss.core(), boss.accounts(), boss.ui, Mode::Manager);
    window.show();
    const auto edit = [&](const char* name) {
        return window.findChild<QLineEdit*>(QLatin1String(name));
    };
    const auto button = [&](const char* name) {
        return window.findChild<QPushButton*>(QLatin1String(name));
    };
    auto* list = window.findChild<QTreeWidget*>(u"lvAccounts"_s);
    QVERIFY(button("butBalanceRemove")->isVisible());
    // With nothing chosen, the save button butAccountEdit is off.
    QVERIFY(!button("butAccountEdit")->isEnabled());

    button("butAccountAdd")->click();
    QCOMPARE(list->topLevelItemCount(), 1);
    // Adding fills the number field with the new account's id.
    const int number = edit("editAccountNumber")->text().toInt();
    QVERIFY(number > 0);
    QTest::keyClicks(edit("editAccountName"), u"Newbie"_s);
    QTest::keyClicks(edit("editAccountPass"), u"n3w pass"_s);
    QVERIFY(button("butAccountEdit")->isEnabled());
    button("butAccountEdit")->click();
    // Saving switches the save button off again until the next change.
    QVERIFY(!button("butAccountEdit")->isEnabled());
    QCOMPARE(list->topLevelItem(0)->text(1), u"Newbie"_s);
    QCOMPARE(edit("editAccountPass")->text(), AccountsWindowModel::kPasswordPlaceholder);
    GatewaySession desk(db, u"t_staff"_s);
    QCOMPARE(customerLogon(desk.gateway, {u"Newbie"_s, 0, QString(), u"n3w pass"_s}), number);

    // The codes shown are the stored ones, and new codes replace them.
    button("butViewSecCodes")->click();
    const QString codes =
        db.admin(u"SELECT seccodes FROM accounts WHERE id = $1"_s, {QString::number(number)});
    // The card starts with "01=" and the first four digits of the stored codes, so it is built
    // from the stored string; offered is false for this notice.
    QVERIFY(boss.ui.notices.last().text.startsWith(u"01="_s + codes.left(4) + u"  06="_s));
    QVERIFY(!boss.ui.notices.last().offered);
    // Generating new codes rewrites the stored string, and the new card starts from the new first
    // code.
    button("butGenerateSecCodes")->click();
    const QString renewed =
        db.admin(u"SELECT seccodes FROM accounts WHERE id = $1"_s, {QString::number(number)});
    QVERIFY(renewed != codes);
    QVERIFY(boss.ui.notices.last().text.startsWith(u"01="_s + renewed.left(4)));

    // Top-up and pay-back through the amount dialog, answered as a person would.
    const auto answerAmount = [](const QString& typed) {
        QTimer::singleShot(0, [typed] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* summa = dialog->findChild<QLineEdit*>(u"editSumma"_s);
            summa->setText(typed);
            dialog->findChild<QPushButton*>(u"butOK"_s)->click();
        });
    };
    // 150 is above the question's sum of 100, so a question is asked as well, and the event text
    // records the top-up.
    answerAmount(u"150"_s);
    button("butBalanceAdd")->click();  // at the question's sum: the preset answer is yes
    QCOMPARE(edit("editOnBalance")->text(), u"150"_s);
    QVERIFY(boss.events.contains(u"Account Newbie. Balance enlarge on 150"_s));
    // The pay-back dialog opens with the balance of 150 already filled in, so pressing OK pays all
    // of it back.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLineEdit*>(u"editSumma"_s)->text(), u"150"_s);
        dialog->findChild<QPushButton*>(u"butOK"_s)->click();
    });
    button("butBalanceRemove")->click();
    QCOMPARE(edit("editOnBalance")->text(), u"0"_s);
    QVERIFY(boss.events.contains(u"Account Newbie. Balance remove on 150"_s));
    // No answer is queued here, so the test relies on no dialog opening when the balance is zero.
    button("butBalanceRemove")->click();  // nothing left: a warning, no dialog
    QCOMPARE(boss.ui.errors.last(), Translate("Warning") + u": "_s + Translate("AccountNoMoney"));
    // Money rows are listed in id order: the pay-back is stored as a return of -150.
    QCOMPARE(db.admin(u"SELECT string_agg(kind || ' ' || summa, ', ' ORDER BY id) "
                      "FROM accountsmoney WHERE idaccounts = $1"_s,
                      {QString::number(number)}),
             u"pay 150.0000, return -150.0000"_s);

    // Deleting removes the only row and empties the number field.
    button("butAccountDelete")->click();
    QCOMPARE(list->topLevelItemCount(), 0);
    QCOMPARE(edit("editAccountNumber")->text(), QString());
}

void TestAccountsWindow::deskTopsUpButCannotPayBack() {
    TestDatabase db;
    // Both accounts are blocked; 501 is enabled and 502 is switched off, and both are written
    // before the desk logs on.
    db.admin(
        u"INSERT INTO accounts (id, name, isenabled, isblocked) VALUES "
        "(501, 'Blocked', true, true), (502, 'Off', false, true)"_s);
    Desk staff(db, u"t_staff"_s);
    TformAccounts window(staff.core(), staff.accounts(), staff.ui, Mode::Operator);
    window.show();
    auto* list = window.findChild<QTreeWidget*>(u"lvAccounts"_s);
    auto* blocked = window.findChild<QCheckBox*>(u"cbAccountBlocked"_s);
    // In operator mode every management button is hidden; QVERIFY2 names the button that failed.
    for (const char* manager : {"butAccountAdd", "butAccountEdit", "butAccountDelete",
                                "butViewSecCodes", "butGenerateSecCodes", "butBalanceRemove"}) {
        QVERIFY2(!window.findChild<QPushButton*>(QLatin1String(manager))->isVisible(), manager);
    }
    QVERIFY(!window.findChild<QLineEdit*>(u"editAccountName"_s)->isEnabled());

    list->setCurrentItem(list->findItems(u"502"_s, Qt::MatchExactly).first());
    // As in the controls rows, the blocked box is off for the switched-off 502 and on for 501.
    QVERIFY(!blocked->isEnabled());
    list->setCurrentItem(list->findItems(u"501"_s, Qt::MatchExactly).first());
    QVERIFY(blocked->isEnabled());
    // ui.yes gives the answer to the unblock question: with no the box stays checked, with yes the
    // database row is unblocked.
    staff.ui.yes = false;
    blocked->click();
    QVERIFY(blocked->isChecked());  // answered no: still blocked
    staff.ui.yes = true;
    blocked->click();
    QVERIFY(!blocked->isChecked());
    QCOMPARE(db.admin(u"SELECT isblocked FROM accounts WHERE id = 501"_s), u"f"_s);

    AccountsWindowModel model = staff.model(Mode::Operator);
    model.topUp(501, 20);
    // The desk may top up, but paying back and adding are refused by the database with
    // PermissionDenied, and the balance stays 20.
    QCOMPARE(failureOf([&] { model.payBack(501, 5); }), DbError::Kind::PermissionDenied);
    QCOMPARE(failureOf([&] { model.add(); }), DbError::Kind::PermissionDenied);
    QCOMPARE(db.admin(u"SELECT balance FROM accounts WHERE id = 501"_s), u"20.0000"_s);
}

void TestAccountsWindow::windowFollowsTheLanguage() {
    TestDatabase db;
    Desk staff(db, u"t_staff"_s);
    // Each pass switches the language and then builds a new window, so its captions come from the
    // language in force when the window is built.
    for (const Language language : {Language::English, Language::Russian}) {
        staff.core().switchLanguage(language);
        TformAccounts window(staff.core(), staff.accounts(), staff.ui, Mode::Operator);
        window.show();
        const QString caption = window.findChild<QPushButton*>(u"butBalanceAdd"_s)->text() +
                                window.windowTitle() +
                                window.findChild<QCheckBox*>(u"cbAccountBlocked"_s)->text();
        // Any letter in the Cyrillic range counts, across the button text, the title and the
        // checkbox text.
        const bool cyrillic = caption.contains(QRegularExpression(u"[А-я]"_s));
        QCOMPARE(cyrillic, language == Language::Russian);
        QCOMPARE(window.windowTitle(), language == Language::Russian
                                           ? u"Учетные записи ( база клиентов )"_s
                                           : u"Accounts (customer base)"_s);
    }
    // The loop ends on Russian, so English is put back afterwards.
    staff.core().switchLanguage(Language::English);
}

QTEST_MAIN(TestAccountsWindow)
#include "tst_accountswindow.moc"

// What the customer reads on the client's windows of the server's session, account, cost and
// refusal messages, in the client's language.
#include "zkcl/ui/ClientScreens.h"

#include <QtTest>

using namespace zk;
using namespace zk::cl;
using namespace zk::cl::test;
using namespace Qt::StringLiterals;

// Runs the same check over every row, so each wording case is one data row and not its own slot.
class TestCustomerTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shown_data();
    void shown();
};

// Each row names the client's language, the server messages fed in that order, the widget looked
// up by object name, and the exact text that widget must show.
void TestCustomerTexts::shown_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("text");  // empty: the widget is hidden

    // By the rows, the fields after "auth_gostate2=" are balance, name, number and discount. A
    // discount of 10 becomes "10% off", while 0 or an absent fourth field hides the discount line.
    const QStringList account{u"auth_gostate1=0"_s, u"auth_gostate2=12.50/Alex/7/10"_s};
    // Start and end are written year-month-day-hour-minute-second, and each row appends the
    // discount after the last "/". Only the end reaches the screen: 2026-12-14-12-30-0 shows as
    // "14.12 12:30".
    const QString cost = u"auth_retcosttime2=2026-12-14-12-0-0/2026-12-14-12-30-0/"_s;
    // The "1" after the seconds in zk_session marks the session as post-paid. The bill's "\r\n"
    // separators are expected back as "\n" in the last-bill rows.
    const QStringList postpaid{u"blocked"_s, u"zk_session=5000/1"_s,
                               u"infofull=Time = 2.00 $\r\nTo pay: 2.00 $"_s};
    // Only ASCII goes through fromLatin1. Expected texts arrive as QString so that Cyrillic
    // survives.
    const auto row = [](const char* name, const char* language, const QStringList& messages,
                        const char* widget, const QString& text) {
        QTest::newRow(name) << QString::fromLatin1(language) << messages
                            << QString::fromLatin1(widget) << text;
    };

    row("discount", "en", account, "lblDiscount", u"10% off"_s);
    row("discount in Russian", "ru", account, "lblDiscount", u"скидка 10%"_s);
    row("no discount, no line", "en", {u"auth_gostate1=0"_s, u"auth_gostate2=12.50/Alex/7/0"_s},
        "lblDiscount", QString());
    row("a server that sends none", "en", {u"auth_gostate1=0"_s, u"auth_gostate2=12.50/Alex/7"_s},
        "lblDiscount", QString());
    // The cost line gains ", 10% off" only when the trailing discount field is non-zero, as the
    // next row shows with 0.
    row("cost with its discount", "en", account + QStringList{cost + u"10"_s}, "lblCost",
        u"Until 14.12 12:30, 10% off"_s);
    row("cost without one", "en", account + QStringList{cost + u"0"_s}, "lblCost",
        u"Until 14.12 12:30"_s);

    // zk_refused is reason/value/server text. A known reason is replaced by the client's own
    // sentence in its language, with the value such as 8.10 or 5.00 inserted where the reason
    // carries one.
    row("tariff refused", "en", account + QStringList{u"zk_refused=tariff//Not sold"_s},
        "lblRefusal", u"This tariff is not on sale here"_s);
    row("packet not now", "ru", account + QStringList{u"zk_refused=notnow//Not now"_s},
        "lblRefusal", u"Этот пакет в этот час не продаётся"_s);
    row("packet's price rose", "en", account + QStringList{u"zk_refused=price/8.10/Costs 8.10 $"_s},
        "lblRefusal", u"The packet now costs 8.10"_s);
    row("too little", "en", account + QStringList{u"zk_refused=minimum/5.00/Below: 5.00 $"_s},
        "lblRefusal", u"The sum must be at least 5.00"_s);
    row("too much, in Russian", "ru",
        account + QStringList{u"zk_refused=maximum/500.00/Above: 500.00 $"_s}, "lblRefusal",
        u"Сумма должна быть не больше 500.00"_s);
    row("not enough money", "en", account + QStringList{u"zk_refused=money//No money"_s},
        "lblRefusal", u"The account does not hold this sum"_s);
    row("blocked", "ru", account + QStringList{u"zk_refused=blocked//Blocked"_s}, "lblRefusal",
        u"Счёт заблокирован: обратитесь к оператору"_s);
    // An unknown reason falls back to the server's text, kept whole even though it holds a "/".
    row("a reason the client does not know", "en",
        account + QStringList{u"zk_refused=other//Ask the operator / desk"_s}, "lblRefusal",
        u"Ask the operator / desk"_s);
    row("nothing refused", "en", account, "lblRefusal", QString());

    // Seconds left are shown as hours:minutes, so 1800 gives 0:30 and 3660 gives 1:01.
    row("operator's session", "en", {u"blocked"_s, u"zk_session=1800/0"_s}, "lblTime",
        u"Time left: 0:30"_s);
    row("operator's session in Russian", "ru", {u"blocked"_s, u"zk_session=3660/0"_s}, "lblTime",
        u"Осталось: 1:01"_s);
    row("post-paid session", "en", postpaid, "lblTime", u"Session time: 0:00"_s);
    // A bare "blocked" with no zk_session gets the same counting-up line as a post-paid session.
    row("a server that says nothing", "en", {u"blocked"_s}, "lblTime", u"Session time: 0:00"_s);

    // An empty zk_session followed by "blocked=km" ends the post-paid session, and its bill then
    // appears under a heading line.
    row("post-paid bill after the end", "en",
        postpaid + QStringList{u"zk_session="_s, u"blocked=km"_s}, "lblLastBill",
        u"The bill of the last session\nTime = 2.00 $\nTo pay: 2.00 $"_s);
    row("and while the logon screen is up", "en",
        postpaid + QStringList{u"blocked=km"_s, u"blocked=t"_s, u"auth_gostate1=0"_s},
        "lblLastBill", u"The bill of the last session\nTime = 2.00 $\nTo pay: 2.00 $"_s);
    // A prepaid session, with 0 after the seconds, leaves no last bill even though infofull
    // arrived.
    row("no bill after a prepaid session", "en",
        {u"blocked"_s, u"zk_session=60/0"_s, u"infofull=Paid: 2.00 $"_s, u"blocked=km"_s},
        "lblLastBill", QString());
    // Starting another session clears the previous bill.
    row("until the next session", "en",
        postpaid +
            QStringList{u"blocked=km"_s, u"zk_session=600/0"_s, u"blocked"_s, u"blocked=km"_s},
        "lblLastBill", QString());
}

// Builds the screens in the row's language and feeds all messages in one call before reading the
// widget.
void TestCustomerTexts::shown() {
    QFETCH(QString, language);
    QFETCH(QStringList, messages);
    QFETCH(QString, widget);
    QFETCH(QString, text);

    ClientScreens screens(language);
    screens.hear(messages);
    const Shown shown = screens.shown(widget);
    // Checking found first makes a renamed widget fail with its name instead of as a text
    // mismatch.
    QVERIFY2(shown.found, qPrintable(widget));
    // Visibility must match whether text is expected. A hidden widget's text is not compared.
    QCOMPARE(shown.visible, !text.isEmpty());
    if (shown.visible) {
        QCOMPARE(shown.text, text);
    }
}

QTEST_MAIN(TestCustomerTexts)
#include "tst_customertexts.moc"

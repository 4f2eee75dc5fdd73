// What the start dialog decides, driven step by step without a window or a database.
#include "club/TClub.h"
#include "console/CompStartModel.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "support/DayTariff.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"

#include <QtTest>

using namespace zk;
using namespace zk::test;
using namespace Qt::StringLiterals;

namespace {

// Monday 14 December 2026.
TDateTime at(int hour, int minute = 0) {
    // Every time in these tests falls on the same fixed day, so only the hour and minute vary.
    return TDateTime::encode(2026, 12, 14, hour, minute);
}

// One free computer, number 3, and the club's start options.
struct Desk {
    // A server with no database behind it; the club is filled by hand below.
    TestServer server;
    // Built before the constructor body adds the computer and tariffs. Its computer id 7 must
    // match c.id below, and the model is first used when a script runs "open".
    CompStartModel model{server.club(), server.core().options(), 7};

    explicit Desk(const QString& options) {
        TComputer c;
        c.id = 7;
        c.number = 3;
        server.club().computers().add(c);
        // The day tariff offers a packet at 23:00 but not at 12:00, so the item list has one line
        // at noon and two late in the evening.
        server.club().tariffs().setTariffs({repairTariff(), dayTariff()});
        TOptions& o = server.core().options();
        // Start limits of 10 to 1000, and a trust of 480. Post-pay shows 480, which buys 8:00 at
        // this tariff.
        o.StartMoneyMinimum = 10;
        o.StartMoneyMaximum = 1000;
        o.MaximumTrustPostPay = 480;
        // Options are matched as substrings, so "postpay prepay-only" sets both flags.
        o.PostPayMode = options.contains(QStringLiteral("postpay"));
        o.OnlyPrePayMode = options.contains(QStringLiteral("prepay-only"));
    }

    // Steps: "open HH:MM", "tick HH:MM", "item N HH:MM", "money TEXT", "length MINUTES",
    // "postpay on|off", "taken", "accept HH:MM".
    QString run(const QString& script) {
        QString outcome;
        // Steps are separated by ';', and empty ones are skipped. Each step is trimmed and split
        // on single spaces, so the words must be separated by exactly one space.
        for (const QString& step : script.split(u';', Qt::SkipEmptyParts)) {
            const QStringList w = step.trimmed().split(u' ');
            // Reads "HH:MM" at word i; a step that lacks the word or the colon would index past
            // the list.
            const auto time = [&](int i) {
                const QStringList hm = w[i].split(u':');
                return at(hm[0].toInt(), hm[1].toInt());
            };
            if (w[0] == QLatin1String("open")) {
                model.open(time(1));
            } else if (w[0] == QLatin1String("tick")) {
                // A tick that keeps the dialog open clears the outcome, so only the last tick or
                // accept counts.
                outcome = model.tick(time(1)) ? QString() : QStringLiteral("closed");
            } else if (w[0] == QLatin1String("item")) {
                model.chooseItem(w[1].toInt(), time(2));
            } else if (w[0] == QLatin1String("money")) {
                // value() rather than [] so that "money" with nothing after it types an empty sum.
                model.typeMoney(w.value(1));
            } else if (w[0] == QLatin1String("length")) {
                model.chooseLength(w[1].toInt());
            } else if (w[0] == QLatin1String("postpay")) {
                model.setPostPay(w[1] == QLatin1String("on"));
            } else if (w[0] == QLatin1String("taken")) {
                // Marks the only computer busy straight in the club, the way another desk's start
                // would.
                server.club().computers().at(0).busy = true;
            } else if (w[0] == QLatin1String("accept")) {
                // A taken computer reads "closed", the same word a tick gives, so both ways of
                // finding it taken compare alike.
                switch (model.accept(time(1))) {
                    case CompStartModel::Outcome::Accepted:
                        outcome = QStringLiteral("accepted");
                        break;
                    case CompStartModel::Outcome::Refused:
                        outcome = model.refusal();
                        break;
                    case CompStartModel::Outcome::ComputerTaken:
                        outcome = QStringLiteral("closed");
                        break;
                }
            }
        }
        return outcome;
    }

    // The dialog as the operator sees it: the line chosen, the duration, the sum, the span,
    // and the controls (upper case: enabled; "p" ticked post-pay, "-" not).
    QString seen() const {
        // A control's letter when it is on, '.' when off. Each position stays fixed, so "MLBP-K"
        // reads: sum, length, length buttons, post-pay box enabled, not ticked, OK enabled.
        const auto flag = [](bool on, char c) { return on ? QChar(QLatin1Char(c)) : QChar(u'.'); };
        // Whole minutes, shown as hours:minutes; 90 minutes prints "1:30".
        const int minutes = model.lengthSeconds() / 60;
        // value() gives an empty line if no item is current. An empty sum leaves two spaces, as in
        // "Day 0:00  12:00-12:00".
        return model.items().value(model.currentItem()).text + u' ' +
               QString::asprintf("%d:%02d", minutes / 60, minutes % 60) + u' ' + model.moneyText() +
               u' ' + model.start().toQDateTime().toString(u"HH:mm") + u'-' +
               model.stop().toQDateTime().toString(u"HH:mm") + u' ' +
               flag(model.moneyEnabled(), 'M') + flag(model.lengthEnabled(), 'L') +
               flag(model.lengthButtonsEnabled(), 'B') + flag(model.postPayEnabled(), 'P') +
               (model.postPayTicked() ? u'p' : u'-') + flag(model.okEnabled(), 'K');
    }
};

}  // namespace

class TestCompStartModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void steps_data();
    void steps();
    void itemsListTariffsAndPacketsOnSale();
    void limitsNameTheLimitAndCurrency_data();
    void limitsNameTheLimitAndCurrency();
    void acceptedSessionIsWhatWasShown();
};

void TestCompStartModel::steps_data() {
    // Each row gives the club options, the steps, what the dialog shows after them, and the last
    // outcome.
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("outcome");

    // Nothing bought yet: the span is empty and OK is off.
    QTest::newRow("opened: nothing to sell yet")
        << u""_s << u"open 12:00"_s << u"Day 0:00  12:00-12:00 MLBP-."_s << u""_s;
    QTest::newRow("a sum buys its time")
        << u""_s << u"open 12:00; money 30"_s << u"Day 0:30 30 12:00-12:30 MLBP-K"_s << u""_s;
    // A chosen duration is priced and shown to two decimals, while a typed sum is shown as typed.
    QTest::newRow("a duration is priced")
        << u""_s << u"open 12:00; length 90"_s << u"Day 1:30 90.00 12:00-13:30 MLBP-K"_s << u""_s;
    QTest::newRow("typing after a duration buys by sum again")
        << u""_s << u"open 12:00; length 90; money 15"_s << u"Day 0:15 15 12:00-12:15 MLBP-K"_s
        << u""_s;
    // "0." is kept as typed, but it buys no time and OK stays off.
    QTest::newRow("a half-typed sum buys nothing")
        << u""_s << u"open 12:00; money 0."_s << u"Day 0:00 0. 12:00-12:00 MLBP-."_s << u""_s;
    QTest::newRow("the clock moves start and stop")
        << u""_s << u"open 12:00; money 30; tick 12:05"_s << u"Day 0:30 30 12:05-12:35 MLBP-K"_s
        << u""_s;
    // Post-pay disables the sum and the length buttons and sets the sum to the 480 trust limit.
    QTest::newRow("post-pay locks the sum at the trust limit")
        << u""_s << u"open 12:00; postpay on"_s << u"Day 8:00 480 12:00-20:00 .L.PpK"_s << u""_s;
    QTest::newRow("post-pay off clears the sum")
        << u""_s << u"open 12:00; postpay on; postpay off"_s << u"Day 0:00  12:00-12:00 MLBP-."_s
        << u""_s;
    QTest::newRow("post-pay is the club's default")
        << u"postpay"_s << u"open 12:00"_s << u"Day 8:00 480 12:00-20:00 .L.PpK"_s << u""_s;
    // Pre-pay only wins over the post-pay default: the post-pay box is disabled and nothing is
    // preset.
    QTest::newRow("pre-pay only: no post-pay at all") << u"postpay prepay-only"_s << u"open 12:00"_s
                                                      << u"Day 0:00  12:00-12:00 MLB.-."_s << u""_s;
    // A packet fixes its own span and price and locks every control except OK.
    QTest::newRow("a packet fixes span and price")
        << u""_s << u"open 23:30; item 1 23:30"_s << u"Day-Night 8:00 50.00 23:30-06:00 ....-K"_s
        << u""_s;
    // The clock moves a tariff's span but not a packet's.
    QTest::newRow("a packet keeps its start on the clock")
        << u""_s << u"open 23:30; item 1 23:30; tick 23:40"_s
        << u"Day-Night 8:00 50.00 23:30-06:00 ....-K"_s << u""_s;
    // Back on the tariff, the earlier sum of 20 returns and the span starts at the new time.
    QTest::newRow("a tariff after a packet gives back sum and post-pay")
        << u""_s << u"open 23:30; money 20; item 1 23:30; item 0 23:31"_s
        << u"Day 0:20 20 23:31-23:51 MLBP-K"_s << u""_s;
    QTest::newRow("a tariff after a packet gives back the ticked post-pay")
        << u"postpay"_s << u"open 23:30; item 1 23:30; item 0 23:31"_s
        << u"Day 8:00 480 23:31-07:31 .L.PpK"_s << u""_s;
    QTest::newRow("accepted within the limits")
        << u""_s << u"open 12:00; money 30; accept 12:01"_s << u"Day 0:30 30 12:01-12:31 MLBP-K"_s
        << u"accepted"_s;
    // The tick that finds the computer taken closes the dialog without moving the span, which
    // stays at 12:00.
    QTest::newRow("the computer was taken meanwhile")
        << u""_s << u"open 12:00; money 30; taken; tick 12:01"_s
        << u"Day 0:30 30 12:00-12:30 MLBP-K"_s << u"closed"_s;
    QTest::newRow("OK after the computer was taken")
        << u""_s << u"open 12:00; money 30; taken; accept 12:01"_s
        << u"Day 0:30 30 12:00-12:30 MLBP-K"_s << u"closed"_s;
}

// A fresh Desk for each row, so no step carries over between rows.
void TestCompStartModel::steps() {
    QFETCH(QString, options);
    QFETCH(QString, script);
    QFETCH(QString, seen);
    QFETCH(QString, outcome);
    Desk desk(options);
    QCOMPARE(desk.run(script), outcome);
    QCOMPARE(desk.seen(), seen);
}

void TestCompStartModel::itemsListTariffsAndPacketsOnSale() {
    Desk desk({});
    desk.run(QStringLiteral("open 12:00"));
    QCOMPARE(desk.model.items().size(), 1);
    desk.run(QStringLiteral("open 23:00"));
    QCOMPARE(desk.model.items().size(), 2);
    // The second item is the evening packet, with packet id 12.
    QCOMPARE(desk.model.items()[1].packetId, 12);
    // The dialog names the computer by its number, 3, not by its id, 7.
    QCOMPARE(desk.model.computerName(), QStringLiteral("3"));
}

void TestCompStartModel::limitsNameTheLimitAndCurrency_data() {
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("refusal");
    // A refusal is the translated message, the limit and the currency; an empty refusal means the
    // sum is accepted.
    QTest::newRow("below the minimum") << u"9.99"_s << Translate("ErrorCompStart1") + u" 10 $"_s;
    QTest::newRow("at the minimum") << u"10"_s << u""_s;
    QTest::newRow("at the maximum") << u"1000"_s << u""_s;
    QTest::newRow("above the maximum")
        << u"1000.01"_s << Translate("ErrorCompStart2") + u" 1000 $"_s;
}

// The limits are inclusive: exactly 10 and exactly 1000 are accepted.
void TestCompStartModel::limitsNameTheLimitAndCurrency() {
    QFETCH(QString, money);
    QFETCH(QString, refusal);
    Desk desk({});
    const QString outcome = desk.run(u"open 12:00; money "_s + money + u"; accept 12:00"_s);
    QCOMPARE(outcome, refusal.isEmpty() ? QStringLiteral("accepted") : refusal);
}

// The session handed on after accept is the packet as shown. It keeps the 23:30 start even though
// accept came at 23:31, and it ends at 06:00 the next day.
void TestCompStartModel::acceptedSessionIsWhatWasShown() {
    Desk desk({});
    desk.run(QStringLiteral("open 23:30; item 1 23:30; accept 23:31"));
    const TSession& s = desk.model.pending();
    QCOMPARE(s.idComp, 7);
    QCOMPARE(s.idTarif, 1);
    // whole carries the packet id 12 chosen as item 1.
    QCOMPARE(s.whole, 12);
    QCOMPARE(s.postpay, 0);
    QCOMPARE(s.payed, 50.0);
    QCOMPARE(s.start, at(23, 30));
    QCOMPARE(s.stop, TDateTime::encode(2026, 12, 15, 6, 0));
}

QTEST_GUILESS_MAIN(TestCompStartModel)
#include "tst_compstartmodel.moc"

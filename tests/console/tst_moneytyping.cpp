// The money-typing rule, keystroke by keystroke.
#include "console/MoneyTypingRule.h"

#include <QtTest>

using namespace zk;
using namespace Qt::StringLiterals;

class TestMoneyTyping : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rule_data();
    void rule();
};

// Each row gives the text and caret after one keystroke, the text accepted before it (whose caret
// is taken to be at its end), and the text and caret the rule should leave. For example, "12x"
// with the caret at 3 after "12" loses the x, and the caret drops by one to 2.
void TestMoneyTyping::rule_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("shownCaret");

    QTest::newRow("digits stay") << u"125"_s << 3 << u"12"_s << u"125"_s << 3;
    QTest::newRow("comma is a point") << u"12,"_s << 3 << u"12"_s << u"12."_s << 3;
    QTest::newRow("leading point gets its zero") << u"."_s << 1 << u""_s << u"0."_s << 2;
    QTest::newRow("leading comma too") << u",5"_s << 2 << u""_s << u"0.5"_s << 3;
    QTest::newRow("a stray letter goes") << u"12x"_s << 3 << u"12"_s << u"12"_s << 2;
    // In "1x2x3" the first disallowed character is x, and both copies go, leaving "123". The caret
    // moves back by the two removed characters, from 5 to 3.
    QTest::newRow("every copy of the first stray one")
        << u"1x2x3"_s << 5 << u"1x2x"_s << u"123"_s << 3;
    // Only x, the first stray kind, is removed; y stays in "12y" until a later keystroke.
    QTest::newRow("only the first stray kind per keystroke")
        << u"1x2y"_s << 4 << u"1x2"_s << u"12y"_s << 3;
    // A refused keystroke returns the earlier text unchanged, with its caret at its end: "1.2" at
    // 3. The same holds for "1..5", although the caret was at 2 there.
    QTest::newRow("a second point is refused") << u"1.2."_s << 4 << u"1.2"_s << u"1.2"_s << 3;
    QTest::newRow("a point typed in the middle twice")
        << u"1..5"_s << 2 << u"1.5"_s << u"1.5"_s << 3;
    // Removing the only character with the caret at 0 leaves an empty text with its caret still at
    // 0, within its length.
    QTest::newRow("caret never past the end") << u"x"_s << 0 << u""_s << u""_s << 0;
}

void TestMoneyTyping::rule() {
    QFETCH(QString, typed);
    QFETCH(int, caret);
    QFETCH(QString, accepted);
    QFETCH(QString, shown);
    QFETCH(int, shownCaret);
    // The earlier text's caret is set to its own length, matching the caret the expected results
    // assume after a refusal.
    const TypedMoney before{accepted, int(accepted.size())};
    const TypedMoney after = cleanTypedMoney({typed, caret}, before);
    QCOMPARE(after.text, shown);
    QCOMPARE(after.caret, shownCaret);
}

QTEST_GUILESS_MAIN(TestMoneyTyping)
#include "tst_moneytyping.moc"

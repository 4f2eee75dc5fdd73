// The seal of the signed link, as a club computer or the gateway holding the club key checks the
// server's datagrams: for each command that must never be forged (unlock, closing the client,
// uninstalling it, letting a computer out), every kind of tampering is refused and valid ones are
// taken. The answers the other way, and what a peer without the key does with a seal.
#include "protocol/LinkSeal.h"
#include "protocol/ServerSealCheck.h"

#include <QtTest>

using namespace zk;
using namespace Qt::StringLiterals;

namespace {

using Verdict = ServerSealCheck::Verdict;

// kClub is the key every check here is built with, and kOther stands for a key the checking peer
// does not hold. The optional is dereferenced without a test; keyTextMustBe32Bytes shows the kClub
// text, with blanks around it, is accepted.
const LinkKey kClub = *LinkKey::fromBase64("MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=");
const LinkKey kOther = *LinkKey::fromBase64("ZmVkY2JhOTg3NjU0MzIxMGZlZGNiYTk4NzY1NDMyMTA=");
// Seals are bound to this peer text, and the checks are handed kOwnAddress as the sender. A seal
// made for another address is refused in "meant for another computer".
const QString kOwn = u"10.0.0.5"_s;
const QHostAddress kOwnAddress(kOwn);

// Builds a datagram the way the server sends one: a key derived for the start through forStart, a
// stamp of start and counter, a direction and a peer. The defaults give a valid server-to-computer
// datagram for kOwn, so each case below varies one input.
QByteArray sealed(const QByteArray& text, quint64 start, quint64 counter,
                  const LinkKey& club = kClub, const QString& peer = kOwn,
                  LinkDirection direction = LinkDirection::ToPeer) {
    return sealDatagram(text, club.forStart(start), {start, counter}, direction, peer);
}

// The datagrams a check takes before the one under test, and how that one is built from the
// command.
struct Case {
    const char* name;
    // Every datagram in before must be Taken; they set the start and counter the check remembers
    // before the datagram under test arrives.
    std::function<QList<QByteArray>(const QByteArray&)> before;
    std::function<QByteArray(const QByteArray&)> datagram;
    Verdict verdict;
};

// Used by the cases that test a fresh check that has seen nothing yet.
QList<QByteArray> nothing(const QByteArray&) {
    return {};
}

// Unsealed marks a datagram with no readable seal, and Forged marks a seal that is read but does
// not verify. Cutting a byte off the end gives Unsealed, while cutting one off the front gives
// Forged. "next in order" shows counters may skip (3, then 9), and a later start with a valid seal
// resets the order.
const Case kCases[] = {
    {"valid", nothing, [](const QByteArray& c) { return sealed(c, 7, 1); }, Verdict::Taken},
    {"unsigned", nothing, [](const QByteArray& c) { return c; }, Verdict::Unsealed},
    {"another key", nothing, [](const QByteArray& c) { return sealed(c, 7, 1, kOther); },
     Verdict::Forged},
    {"meant for another computer", nothing,
     [](const QByteArray& c) { return sealed(c, 7, 1, kClub, u"10.0.0.6"_s); }, Verdict::Forged},
    {"a computer's answer sent back", nothing,
     [](const QByteArray& c) { return sealed(c, 7, 1, kClub, kOwn, LinkDirection::FromPeer); },
     Verdict::Forged},
    {"text changed", nothing,
     [](const QByteArray& c) {
         // Byte 5 lies inside every command tested here, since the shortest one is 13 bytes long.
         QByteArray d = sealed(c, 7, 1);
         // Choosing 'y' when the byte is already 'x' makes sure the text really changes.
         d[5] = d[5] == 'x' ? 'y' : 'x';
         return d;
     },
     Verdict::Forged},
    {"counter changed", nothing,
     [](const QByteArray& c) { return sealed(c, 7, 1).replace("|zksig=7.1.", "|zksig=7.2."); },
     Verdict::Forged},
    {"start changed", nothing,
     [](const QByteArray& c) { return sealed(c, 7, 1).replace("|zksig=7.", "|zksig=8."); },
     Verdict::Forged},
    {"signature cut short", nothing, [](const QByteArray& c) { return sealed(c, 7, 1).chopped(1); },
     Verdict::Unsealed},
    {"text cut short", nothing, [](const QByteArray& c) { return sealed(c, 7, 1).mid(1); },
     Verdict::Forged},
    {"seal cut off", nothing,
     [](const QByteArray& c) {
         // The seal begins at the last '|', as the "|zksig=" replacements in the cases above show.
         const QByteArray d = sealed(c, 7, 1);
         // None of the tested commands contains a '|', so this leaves exactly the bare command.
         return d.left(d.lastIndexOf('|'));
     },
     Verdict::Unsealed},
    {"replayed", [](const QByteArray& c) { return QList<QByteArray>{sealed(c, 7, 3)}; },
     [](const QByteArray& c) { return sealed(c, 7, 3); }, Verdict::Replayed},
    {"re-ordered", [](const QByteArray& c) { return QList<QByteArray>{sealed(c, 7, 3)}; },
     [](const QByteArray& c) { return sealed(c, 7, 2); }, Verdict::Replayed},
    {"next in order", [](const QByteArray& c) { return QList<QByteArray>{sealed(c, 7, 3)}; },
     [](const QByteArray& c) { return sealed(c, 7, 9); }, Verdict::Taken},
    {"an earlier start", [](const QByteArray& c) { return QList<QByteArray>{sealed(c, 7, 3)}; },
     [](const QByteArray& c) { return sealed(c, 6, 500); }, Verdict::EarlierStart},
    {"a restarted server", [](const QByteArray& c) { return QList<QByteArray>{sealed(c, 7, 3)}; },
     [](const QByteArray& c) { return sealed(c, 8, 1); }, Verdict::Taken},
    {"back to the old start after a restart",
     [](const QByteArray& c) {
         // Start 8 is taken after start 7. Start 7 then comes back as EarlierStart even with the
         // higher counter 4, so the check keeps only the latest start.
         return QList<QByteArray>{sealed(c, 7, 3), sealed(c, 8, 1)};
     },
     [](const QByteArray& c) { return sealed(c, 7, 4); }, Verdict::EarlierStart},
    {"a forged later start", [](const QByteArray& c) { return QList<QByteArray>{sealed(c, 7, 3)}; },
     [](const QByteArray& c) { return sealed(c, 8, 1, kOther); }, Verdict::Forged},
};

}  // namespace

class TestLinkSeal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void serverDatagrams_data();
    void serverDatagrams();
    void refusalsChangeNothing();
    void answersAreSealedUnderTheServersStart();
    void restartedPeerTakesUpWhereItLeftOff();
    void peerWithoutKeyTakesTheText();
    void keyTextMustBe32Bytes();
};

// Every command is paired with every case: 4 commands × 18 cases give 72 rows. A row carries the
// case's index, and serverDatagrams looks the case up in kCases.
void TestLinkSeal::serverDatagrams_data() {
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("index");
    const QByteArray commands[] = {"v01.blocked=f", "v01.closeclient", "v01.uninstall",
                                   "inet_unblock=10.0.0.5"};
    for (const QByteArray& command : commands) {
        for (int i = 0; i < int(std::size(kCases)); ++i) {
            // The row name joins the command and the case name, which keeps each of the 72 rows
            // distinct in the test output.
            QTest::addRow("%s, %s", command.constData(), kCases[i].name) << command << i;
        }
    }
}

void TestLinkSeal::serverDatagrams() {
    QFETCH(QByteArray, command);
    QFETCH(int, index);
    const Case& c = kCases[index];
    // A new check for each row, so no start or counter carries over between rows.
    ServerSealCheck check(kClub);
    for (const QByteArray& earlier : c.before(command)) {
        QCOMPARE(check.take(earlier, kOwnAddress).verdict, Verdict::Taken);
    }
    const ServerSealCheck::Result result = check.take(c.datagram(command), kOwnAddress);
    QCOMPARE(result.verdict, c.verdict);
    // Text comes back only with Taken. Every refusal returns an empty array, so a caller never
    // sees the text of a refused datagram.
    QCOMPARE(result.text, c.verdict == Verdict::Taken ? command : QByteArray());
}

void TestLinkSeal::refusalsChangeNothing() {
    // A refused datagram moves neither the start nor the counter: the next valid one still counts.
    ServerSealCheck check(kClub);
    QCOMPARE(check.take(sealed("v01.ping=1", 7, 3), kOwnAddress).verdict, Verdict::Taken);
    // A forged datagram with the later start 9 does not move the check to start 9; counter 4 under
    // start 7 is still taken afterwards.
    QCOMPARE(check.take(sealed("v01.closeclient", 9, 1, kOther), kOwnAddress).verdict,
             Verdict::Forged);
    // Swapping "f|" for "k|" alters the last byte of the command just before its seal.
    QCOMPARE(check.take(sealed("v01.blocked=f", 7, 1000).replace("f|", "k|"), kOwnAddress).verdict,
             Verdict::Forged);
    // Counter 4 comes right after 3, so it is taken only if the two refusals above left the
    // counter at 3.
    QCOMPARE(check.take(sealed("v01.ping=1", 7, 4), kOwnAddress).verdict, Verdict::Taken);
    // A socket of both families names this computer's address IPv4-mapped.
    QCOMPARE(check.take(sealed("v01.ping=1", 7, 5), QHostAddress(u"::ffff:10.0.0.5"_s)).verdict,
             Verdict::Taken);
}

void TestLinkSeal::answersAreSealedUnderTheServersStart() {
    ServerSealCheck check(kClub);
    QVERIFY(!check.sealAnswer("v01.restarting"));  // no start known yet
    QCOMPARE(check.take(sealed("v01.ping=1", 7, 3), kOwnAddress).verdict, Verdict::Taken);
    // Gives 0 for an answer that does not split into text and seal, so a broken answer makes the
    // comparisons below fail.
    const auto counterOf = [](const QByteArray& answer) {
        const std::optional<SealedDatagram> s = splitSeal(answer);
        return s ? s->stamp.counter : 0;
    };
    // Both answers are sealed under start 7, learnt from the datagram taken just before.
    const QByteArray first = *check.sealAnswer("v01.pinganswer");
    const QByteArray second = *check.sealAnswer("v01.pinganswer");
    const std::optional<SealedDatagram> opened = splitSeal(first);
    QVERIFY(opened);
    QCOMPARE(opened->text, "v01.pinganswer"_ba);
    QCOMPARE(opened->stamp.start, 7u);
    // An answer verifies only as FromPeer and only for kOwn: the wrong direction or another
    // address fails.
    QVERIFY(sealVerifies(*opened, kClub.forStart(7), LinkDirection::FromPeer, kOwn));
    QVERIFY(!sealVerifies(*opened, kClub.forStart(7), LinkDirection::ToPeer, kOwn));
    QVERIFY(!sealVerifies(*opened, kClub.forStart(7), LinkDirection::FromPeer, u"10.0.0.6"_s));
    // Each answer carries a higher counter than the last one under the same start.
    QVERIFY(counterOf(second) > counterOf(first));
    // A client that restarts learns the server's counter anew, above every one it answered under.
    ServerSealCheck restarted(kClub);
    QCOMPARE(restarted.take(sealed("v01.ping=1", 7, 4), kOwnAddress).verdict, Verdict::Taken);
    // The first check answered twice after taking counter 3. The new one has taken only counter 4,
    // yet its answer still lies above both.
    QVERIFY(counterOf(*restarted.sealAnswer("v01.restarting")) > counterOf(second));
}

// resumeAfter carries over the last start and counter that before took, but not the peer address.
void TestLinkSeal::restartedPeerTakesUpWhereItLeftOff() {
    ServerSealCheck before(kClub);
    QCOMPARE(before.take(sealed("v01.ping=1", 7, 3), kOwnAddress).verdict, Verdict::Taken);
    ServerSealCheck after(kClub);
    after.resumeAfter(before.last());
    QVERIFY(!after.canAnswer());  // its address is learnt from the next datagram
    // A counter equal to the last one taken is a replay, just like a lower one on the next line.
    QCOMPARE(after.take(sealed("v01.closeclient", 7, 3), kOwnAddress).verdict, Verdict::Replayed);
    QCOMPARE(after.take(sealed("v01.closeclient", 7, 1), kOwnAddress).verdict, Verdict::Replayed);
    QCOMPARE(after.take(sealed("v01.closeclient", 6, 9), kOwnAddress).verdict,
             Verdict::EarlierStart);
    // The first higher counter is taken, and it also gives the address, so answering becomes
    // possible.
    QCOMPARE(after.take(sealed("v01.ping=1", 7, 4), kOwnAddress).verdict, Verdict::Taken);
    QVERIFY(after.canAnswer());
}

// A peer without the key drops only a seal it can read. An unreadable "|zksig=" tail stays as
// text, and the '|' inside "a|b" is kept, because only the last part is removed.
void TestLinkSeal::peerWithoutKeyTakesTheText() {
    QCOMPARE(withoutSeal(sealed("v01.info=a|b", 7, 1)), "v01.info=a|b"_ba);
    QCOMPARE(withoutSeal("v01.info=a|zksig=nonsense"_ba), "v01.info=a|zksig=nonsense"_ba);
    QCOMPARE(withoutSeal("v01.blocked=f"_ba), "v01.blocked=f"_ba);
}

// Blanks and a newline around the text are accepted. Texts that decode too short or too long, text
// that is not base64, and empty text all give no key.
void TestLinkSeal::keyTextMustBe32Bytes() {
    QVERIFY(LinkKey::fromBase64(" MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=\n"));
    QVERIFY(!LinkKey::fromBase64("MDEyMzQ1Njc4OWFiY2RlZg=="));
    QVERIFY(!LinkKey::fromBase64("MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWYwMQ=="));
    QVERIFY(!LinkKey::fromBase64("not base64 at all!"));
    QVERIFY(!LinkKey::fromBase64(""));
}

QTEST_GUILESS_MAIN(TestLinkSeal)
#include "tst_linkseal.moc"

// Whatever text the server sends, the client's windows show it as written: markup stays
// characters on the screen and never makes the client load anything.
#include "zkcl/ui/ClientScreens.h"

#include <unistd.h>

#include <QFile>
#include <QtTest>

using namespace zk;
using namespace zk::cl;
using namespace zk::cl::test;
using namespace Qt::StringLiterals;

namespace {

// As rich text, the image would be read from a device that never ends.
const QString kMarkup = uR"(<img src="/dev/zero"><b>x</b>&amp;<i>)"_s;
// For the fields the server separates by "/", markup without one.
const QString kMarkupNoSlash = u"<img src=zero><b>bold &amp; <i>"_s;

// Ceiling on resident-memory growth of 64 MiB, or 67,108,864 bytes. Loading the image in kMarkup
// as rich text would keep reading and pass it.
constexpr qint64 kMaxGrowthBytes = 64 * 1024 * 1024;

// Reads the second field of /proc/self/statm, the resident page count, and multiplies it by the
// page size. It gives -1 when the file cannot be opened and 0 when the field is missing, and the
// test's before > 0 rejects both.
qint64 residentBytes() {
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

}  // namespace

// One data-driven slot covers every place server text reaches the screens.
class TestPlainTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void serverTextsShowAsWritten_data();
    void serverTextsShowAsWritten();
};

// The expected text is the markup itself, character for character, so any interpretation of tags
// or entities fails the comparison.
void TestPlainTexts::serverTextsShowAsWritten_data() {
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("shown");

    // Balance 12.50, then name and number both markup. kMarkupNoSlash is used because a "/" would
    // split the fields differently.
    const QString account = u"12.50/"_s + kMarkupNoSlash + u'/' + kMarkupNoSlash;
    QTest::newRow("computer name") << QStringList{u"opt.scompnumber="_s + kMarkup}
                                   << u"lblComputer"_s << u"Computer "_s + kMarkup;
    QTest::newRow("computer-free text")
        << QStringList{u"opt.scompfreemessage="_s + kMarkup} << u"lblMessage"_s << kMarkup;
    // The stop message only shows once "blocked=km" ends the session it was sent during.
    QTest::newRow("time-up text") << QStringList{u"blocked"_s, u"opt.scompstopmessage="_s + kMarkup,
                                                 u"blocked=km"_s}
                                  << u"lblMessage"_s << kMarkup;
    QTest::newRow("welcome") << QStringList{u"info="_s + kMarkup} << u"lblWelcome"_s << kMarkup;
    QTest::newRow("logon refusal")
        << QStringList{u"auth_gostate1=0"_s, u"auth_failedpass2="_s + kMarkup} << u"lblFailure"_s
        << kMarkup;
    // Name and number are expected as "name (number)".
    QTest::newRow("account name and number")
        << QStringList{u"auth_gostate1=0"_s, u"auth_gostate2="_s + account} << u"lblName"_s
        << kMarkupNoSlash + u" ("_s + kMarkupNoSlash + u')';
    QTest::newRow("balance") << QStringList{u"auth_gostate1=0"_s,
                                            u"auth_gostate2="_s + kMarkupNoSlash + u"/Alex/7"_s}
                             << u"lblBalance"_s << kMarkupNoSlash;
    QTest::newRow("tariff names") << QStringList{u"auth_gostate1=0"_s,
                                                 u"auth_gostate2=12.50/Alex/7"_s,
                                                 u"auth_rettarifs2="_s + kMarkupNoSlash + u"/Net"_s}
                                  << u"lwTariffs"_s << kMarkupNoSlash;
    // The "\r\n" between bill lines comes back as "\n", while the markup on each line stays as
    // written.
    QTest::newRow("bill lines") << QStringList{u"blocked"_s,
                                               u"infofull="_s + kMarkup + u"\r\n"_s + kMarkup}
                                << u"lblBill"_s << kMarkup + u'\n' + kMarkup;
    // A post-paid session, marked by the "1" after 60, so a last bill appears after "blocked=km".
    QTest::newRow("last bill") << QStringList{u"blocked"_s, u"zk_session=60/1"_s,
                                              u"infofull="_s + kMarkup, u"blocked=km"_s}
                               << u"lblLastBill"_s << u"The bill of the last session\n"_s + kMarkup;
    // The reason "other" is unknown to the client, so the server's own text is what lblRefusal
    // shows.
    QTest::newRow("refusal") << QStringList{u"auth_gostate1=0"_s, u"auth_gostate2=12.50/Alex/7"_s,
                                            u"zk_refused=other//"_s + kMarkup}
                             << u"lblRefusal"_s << kMarkup;
}

void TestPlainTexts::serverTextsShowAsWritten() {
    QFETCH(QStringList, messages);
    QFETCH(QString, widget);

    // Measured before the screens exist, so the growth includes everything they load while
    // handling the messages.
    const qint64 before = residentBytes();
    QVERIFY(before > 0);
    ClientScreens screens;
    screens.hear(messages);

    const Shown shown = screens.shown(widget);
    QVERIFY2(shown.found, qPrintable(widget));
    QTEST(shown.text, "shown");
    // plain requires the widget to treat its text as plain, not just to display the same
    // characters.
    QVERIFY(shown.plain);
    const qint64 growth = residentBytes() - before;
    QVERIFY2(growth < kMaxGrowthBytes, qPrintable(u"the client grew by %1 bytes"_s.arg(growth)));
}

QTEST_MAIN(TestPlainTexts)
#include "tst_plaintexts.moc"

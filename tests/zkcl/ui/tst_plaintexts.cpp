// Whatever text the server sends, the client's windows show it as written: markup stays
// characters on the screen and never makes the client load anything.
#include "core/ClientEngine.h"
#include "ui/LockWindow.h"
#include "ui/SessionPanel.h"
#include "zkcl/FakeSystem.h"

#include <unistd.h>

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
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

constexpr qint64 kMaxGrowthBytes = 64 * 1024 * 1024;

qint64 residentBytes() {
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The text a widget of the windows shows, and whether it shows it as plain text; a list shows
// its first item.
struct Shown {
    QString text;
    bool plain = false;
    bool found = false;
};

Shown shownBy(const QList<QWidget*>& windows, const QString& objectName) {
    for (QWidget* window : windows) {
        if (auto* label = window->findChild<QLabel*>(objectName)) {
            return {label->text(), label->textFormat() == Qt::PlainText, true};
        }
        if (auto* list = window->findChild<QListWidget*>(objectName)) {
            // A list's items are never read as markup.
            return {list->count() > 0 ? list->item(0)->text() : QString(), true, true};
        }
    }
    return {};
}

}  // namespace

class TestPlainTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void serverTextsShowAsWritten_data();
    void serverTextsShowAsWritten();
};

void TestPlainTexts::serverTextsShowAsWritten_data() {
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("shown");

    const QString account = u"12.50/"_s + kMarkupNoSlash + u'/' + kMarkupNoSlash;
    QTest::newRow("computer name") << QStringList{u"opt.scompnumber="_s + kMarkup}
                                   << u"lblComputer"_s << u"Computer "_s + kMarkup;
    QTest::newRow("computer-free text")
        << QStringList{u"opt.scompfreemessage="_s + kMarkup} << u"lblMessage"_s << kMarkup;
    QTest::newRow("time-up text") << QStringList{u"blocked"_s, u"opt.scompstopmessage="_s + kMarkup,
                                                 u"blocked=km"_s}
                                  << u"lblMessage"_s << kMarkup;
    QTest::newRow("welcome") << QStringList{u"info="_s + kMarkup} << u"lblWelcome"_s << kMarkup;
    QTest::newRow("logon refusal")
        << QStringList{u"auth_gostate1=0"_s, u"auth_failedpass2="_s + kMarkup} << u"lblFailure"_s
        << kMarkup;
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
    QTest::newRow("bill lines") << QStringList{u"blocked"_s,
                                               u"infofull="_s + kMarkup + u"\r\n"_s + kMarkup}
                                << u"lblBill"_s << kMarkup + u'\n' + kMarkup;
}

void TestPlainTexts::serverTextsShowAsWritten() {
    QFETCH(QStringList, messages);
    QFETCH(QString, widget);

    const qint64 before = residentBytes();
    QVERIFY(before > 0);
    FakeSystem system;
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
    ClientEngine engine({}, system, [](const QString&) {});
    const ClientTexts texts = ClientTexts::forLanguage(u"en"_s);
    LockWindow lock(texts, QGuiApplication::primaryScreen(), true);
    SessionPanel panel(texts);
    lock.cover();
    panel.show();
    // As the client draws: each change at once, laid out and painted, which is where markup
    // would load what it names.
    connect(&engine, &ClientEngine::viewChanged, this, [&] {
        lock.render(engine.view(), QString());
        panel.render(engine.view(), now);
        lock.grab();
        panel.grab();
    });
    engine.announce(now);
    for (const QString& message : messages) {
        engine.receive(DecodeMessage(u"v01."_s + message), now);
    }
    engine.tick(now.addSecs(1));

    const Shown shown = shownBy({&lock, &panel}, widget);
    QVERIFY2(shown.found, qPrintable(widget));
    QTEST(shown.text, "shown");
    QVERIFY(shown.plain);
    const qint64 growth = residentBytes() - before;
    QVERIFY2(growth < kMaxGrowthBytes, qPrintable(u"the client grew by %1 bytes"_s.arg(growth)));
}

QTEST_MAIN(TestPlainTexts)
#include "tst_plaintexts.moc"

// The club client's settings file: what it must say before the client obeys anyone.
#include "core/ClientSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zk;
using namespace zk::cl;

class TestClientSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void load_data();
    void load();
    void missingFile();
    void keyOnlyInAPrivateFile();
};

namespace {

constexpr char kKey[] = "key=MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=\n";

QString writeSettings(const QTemporaryDir& dir, const QByteArray& ini,
                      QFileDevice::Permissions mode) {
    // The name is fixed, so a second call in the same folder overwrites the first file, as
    // keyOnlyInAPrivateFile relies on.
    const QString path = dir.filePath(QStringLiteral("zkcl.conf"));
    QFile file(path);
    // An empty path tells the caller the file could not be written; load() checks for it before
    // reading.
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    file.write(ini);
    // The mode is set after the text is written, so the finished file carries exactly the
    // permissions the case needs.
    file.setPermissions(mode);
    return path;
}

// Owner read and write plus group read, with nothing for others: the strictest mode the cases use,
// and one under which a key is accepted.
constexpr auto kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;

}  // namespace

void TestClientSettings::load_data() {
    QTest::addColumn<QByteArray>("ini");
    // Only a substring is compared, so the wording around the reason may change freely.
    QTest::addColumn<QString>("error");  // a part of the message; empty when usable
    QTest::addColumn<QString>("listen");
    QTest::addColumn<int>("serverPort");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("server only") << QByteArray("[server]\naddress=192.168.0.1\n") << QString()
                                 << QStringLiteral("0.0.0.0") << 3773 << false;
    QTest::newRow("everything")
        << QByteArray("[server]\naddress=10.0.0.1\nport=4000\n") + kKey +
               "[client]\naddress=10.0.0.7\nport=4001\nencoding=utf8\nlanguage=ru\n"
        << QString() << QStringLiteral("10.0.0.7") << 4000 << true;
    QTest::newRow("key too short")
        << QByteArray("[server]\naddress=10.0.0.1\nkey=MDEyMzQ1Njc4OWFiY2RlZg==\n")
        << QStringLiteral("32 bytes in base64") << QString() << 0 << false;
    QTest::newRow("key no base64")
        << QByteArray("[server]\naddress=10.0.0.1\nkey=secret!\n")
        << QStringLiteral("32 bytes in base64") << QString() << 0 << false;
    QTest::newRow("no server") << QByteArray("[client]\nport=3774\n")
                               << QStringLiteral("server/address is missing") << QString() << 0
                               << false;
    QTest::newRow("server by name") << QByteArray("[server]\naddress=club-server\n")
                                    << QStringLiteral("IPv4 address") << QString() << 0 << false;
    QTest::newRow("server IPv6") << QByteArray("[server]\naddress=::1\n")
                                 << QStringLiteral("IPv4 address") << QString() << 0 << false;
    QTest::newRow("port zero") << QByteArray("[server]\naddress=10.0.0.1\nport=0\n")
                               << QStringLiteral("port from 1 to 65535") << QString() << 0 << false;
    // The bad port sits under [client], so client ports are range-checked just as server ports
    // are.
    QTest::newRow("port too big") << QByteArray(
                                         "[server]\naddress=10.0.0.1\n[client]\nport=70000\n")
                                  << QStringLiteral("port from 1 to 65535") << QString() << 0
                                  << false;
    QTest::newRow("unknown encoding")
        << QByteArray("[server]\naddress=10.0.0.1\n[client]\nencoding=koi8\n")
        << QStringLiteral("cp1251 or utf8") << QString() << 0 << false;
}

void TestClientSettings::load() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = writeSettings(dir, ini, kPrivate);
    QVERIFY(!path.isEmpty());
    QString problem;
    const ClientSettings s = ClientSettings::load(path, &problem);
    // A failing case checks only the message, because the returned settings are not meaningful
    // then.
    if (!error.isEmpty()) {
        QVERIFY2(problem.contains(error), qPrintable(problem));
        return;
    }
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QFETCH(QString, listen);
    QFETCH(int, serverPort);
    QFETCH(bool, utf8);
    QCOMPARE(s.listenAddress.toString(), listen);
    QCOMPARE(int(s.serverPort), serverPort);
    QCOMPARE(s.encoding == WireEncoding::Utf8, utf8);
    // The key must be present exactly when the text has a key line. Only the "everything" row has
    // one here.
    QCOMPARE(s.clubKey.has_value(), ini.contains("key="));
    // No row sets a state path, so this checks the default location.
    QVERIFY(s.statePath.endsWith(QStringLiteral("/zkcl/state.ini")));
}

void TestClientSettings::missingFile() {
    QString problem;
    // The returned settings are ignored; only the reason matters here.
    ClientSettings::load(QStringLiteral("/nonexistent/zkcl.conf"), &problem);
    QVERIFY(problem.contains(QStringLiteral("no settings file")));
}

void TestClientSettings::keyOnlyInAPrivateFile() {
    QTemporaryDir dir;
    const QByteArray ini = QByteArray("[server]\naddress=10.0.0.1\n") + kKey;
    QString problem;
    // Letting others read the file is refused only when it holds a key.
    ClientSettings::load(writeSettings(dir, ini, kPrivate | QFileDevice::ReadOther), &problem);
    QVERIFY2(problem.contains(QStringLiteral("must not be readable by others")),
             qPrintable(problem));
    // Without a key the file may be read by anyone, as before.
    ClientSettings::load(
        writeSettings(dir, "[server]\naddress=10.0.0.1\n", kPrivate | QFileDevice::ReadOther),
        &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_GUILESS_MAIN(TestClientSettings)
#include "tst_clientsettings.moc"

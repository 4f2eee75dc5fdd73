/*
 * Checks that parseServerAddress splits a server string into host and port, using the default port
 * it is given when no port is written. It must throw BadServerAddress, with a message quoting the
 * input, when the port or brackets are malformed. Accepted and refused forms are separate
 * data-driven tests, and defaultServerPort is checked against an explicit environment rather than
 * the process's own.
 */
#include "db/ServerAddress.h"

#include <QTest>

using namespace zk;

class TestServerAddress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parses_data();
    void parses();
    void refuses_data();
    void refuses();
    void defaultPortComesFromPgport();
};

void TestServerAddress::parses_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");

    // 6543 differs from the usual 5432, so each row that expects dflt shows the default passed in
    // is the one used.
    const QString dflt = QStringLiteral("6543");
    QTest::newRow("host") << QStringLiteral("db") << QStringLiteral("db") << dflt;
    QTest::newRow("host and port")
        << QStringLiteral("db:5433") << QStringLiteral("db") << QStringLiteral("5433");
    QTest::newRow("blanks around")
        << QStringLiteral("  db:5433 ") << QStringLiteral("db") << QStringLiteral("5433");
    // A colon with nothing after it falls back to the default port.
    QTest::newRow("empty port") << QStringLiteral("db:") << QStringLiteral("db") << dflt;
    // Only a port is written, so the host comes back empty.
    QTest::newRow("port only") << QStringLiteral(":5433") << QString() << QStringLiteral("5433");
    QTest::newRow("nothing") << QString() << QString() << dflt;
    QTest::newRow("IPv4 and port")
        << QStringLiteral("10.0.0.7:1") << QStringLiteral("10.0.0.7") << QStringLiteral("1");
    QTest::newRow("highest port") << QStringLiteral("db:65535") << QStringLiteral("db")
                                  << QStringLiteral("65535");
    // A socket folder path is taken whole as the host. A trailing ":digits" is still split off as
    // the port.
    QTest::newRow("socket folder")
        << QStringLiteral("/run/postgresql") << QStringLiteral("/run/postgresql") << dflt;
    QTest::newRow("socket folder and port")
        << QStringLiteral("/tmp/pg/socket:55998") << QStringLiteral("/tmp/pg/socket")
        << QStringLiteral("55998");
    QTest::newRow("IPv6 in brackets") << QStringLiteral("[::1]") << QStringLiteral("::1") << dflt;
    QTest::newRow("IPv6 in brackets and port")
        << QStringLiteral("[::1]:5433") << QStringLiteral("::1") << QStringLiteral("5433");
    QTest::newRow("IPv6 in brackets, empty port")
        << QStringLiteral("[fe80::1]:") << QStringLiteral("fe80::1") << dflt;
    // Without brackets, an address with more than one colon is kept whole as the host. So
    // "fe80::1:5433" gets the default port, not 5433.
    QTest::newRow("bare IPv6 takes no port")
        << QStringLiteral("::1") << QStringLiteral("::1") << dflt;
    QTest::newRow("bare IPv6 ending in digits")
        << QStringLiteral("fe80::1:5433") << QStringLiteral("fe80::1:5433") << dflt;
}

void TestServerAddress::parses() {
    QFETCH(QString, server);
    QFETCH(QString, host);
    QFETCH(QString, port);
    const ServerAddress address = parseServerAddress(server, QStringLiteral("6543"));
    QCOMPARE(address.host, host);
    QCOMPARE(address.port, port);
}

// Refused forms include a port of letters, a port of 0, a port above 65535, a signed port, a port
// with a blank inside, and digits outside ASCII. The bracket cases are an unclosed bracket, text
// right after "]", and a bad port after "]:".
void TestServerAddress::refuses_data() {
    QTest::addColumn<QString>("server");
    QTest::newRow("letters") << QStringLiteral("db:abc");
    QTest::newRow("zero") << QStringLiteral("db:0");
    QTest::newRow("too large") << QStringLiteral("db:65536");
    // A port far beyond the int range must still be refused, not wrapped around or truncated.
    QTest::newRow("far too large") << QStringLiteral("db:99999999999");
    QTest::newRow("sign") << QStringLiteral("db:+5432");
    QTest::newRow("blank inside") << QStringLiteral("db:54 32");
    QTest::newRow("digits of another script") << QStringLiteral("db:٥٤٣٢");
    QTest::newRow("bracket not closed") << QStringLiteral("[::1:5432");
    QTest::newRow("text after the bracket") << QStringLiteral("[::1]5432");
    QTest::newRow("bad port after the bracket") << QStringLiteral("[::1]:x");
}

void TestServerAddress::refuses() {
    QFETCH(QString, server);
    try {
        parseServerAddress(server, QStringLiteral("5432"));
        QFAIL("address accepted");
    } catch (const BadServerAddress& error) {
        // The message must quote the refused input.
        QVERIFY2(error.message().contains(server), qPrintable(error.message()));
    }
}

// An empty environment gives 5432, and PGPORT overrides it.
void TestServerAddress::defaultPortComesFromPgport() {
    QProcessEnvironment environment;
    QCOMPARE(defaultServerPort(environment), QStringLiteral("5432"));
    environment.insert(QStringLiteral("PGPORT"), QStringLiteral("6000"));
    QCOMPARE(defaultServerPort(environment), QStringLiteral("6000"));
}

QTEST_GUILESS_MAIN(TestServerAddress)
#include "tst_serveraddress.moc"

/*
 * Tests how the installer reads its command line. splitCommandLine breaks the text into words, and
 * parseInstallArguments maps those words to user, password, script path and server.
 * installServerAddress then turns the server word and the environment into a host and a port.
 * Every refusal is expected as an InstallError carrying kExitUsage.
 */
#include "zkinstall/InstallArguments.h"
#include "zkinstall/InstallError.h"

#include <QSysInfo>
#include <QTest>

using namespace zk;
using namespace zk::install;

class TestInstallArguments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitsCommandLine_data();
    void splitsCommandLine();
    void readsWords_data();
    void readsWords();
    void fewerThanThreeWordsIsUsageError_data();
    void fewerThanThreeWordsIsUsageError();
    void threeWordsMeanThisComputer();
    void parsesServer_data();
    void parsesServer();
    void refusesBadPort_data();
    void refusesBadPort();
};

void TestInstallArguments::splitsCommandLine_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("blanks") << QStringLiteral("sa secret install.zks")
                            << QStringList{QStringLiteral("sa"), QStringLiteral("secret"),
                                           QStringLiteral("install.zks")};
    // Blanks and tabs both separate words, a run of them counts as one, and separators at either
    // end give no empty words.
    QTest::newRow("tabs and runs of blanks, leading and trailing")
        << QStringLiteral(" \tsa \t\tsecret   install.zks\tdb:5433  ")
        << QStringList{QStringLiteral("sa"), QStringLiteral("secret"),
                       QStringLiteral("install.zks"), QStringLiteral("db:5433")};
    // There is no quoting: "sa x" splits at its blank and keeps both quote marks.
    QTest::newRow("quotes are ordinary characters")
        << QStringLiteral("\"sa x\" 'y'")
        << QStringList{QStringLiteral("\"sa"), QStringLiteral("x\""), QStringLiteral("'y'")};
    // Twelve words go in and ten come out, because the split stops after the tenth word.
    QTest::newRow("words after the tenth are not read")
        << QStringLiteral("1 2 3 4 5 6 7 8 9 10 11 12")
        << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                       QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                       QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                       QStringLiteral("10")};
    // Separators alone give an empty list, which parseInstallArguments then refuses as too few
    // words.
    QTest::newRow("nothing but blanks") << QStringLiteral(" \t ") << QStringList();
}

void TestInstallArguments::splitsCommandLine() {
    QFETCH(QString, commandLine);
    QFETCH(QStringList, expected);
    QCOMPARE(splitCommandLine(commandLine), expected);
}

void TestInstallArguments::readsWords_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("server");

    // NULL in the password place means no password, in any mix of cases; with only three words the
    // server stays empty.
    QTest::newRow("NULL password is empty")
        << QStringLiteral("sa NULL s.zks") << QString() << QString();
    QTest::newRow("nUlL password is empty")
        << QStringLiteral("sa nUlL s.zks db") << QString() << QStringLiteral("db");
    // Only the whole word is special, so "nulls" is an ordinary password.
    QTest::newRow("other password kept")
        << QStringLiteral("sa nulls s.zks db") << QStringLiteral("nulls") << QStringLiteral("db");
    // The fourth word is the server, and anything after it is dropped without an error.
    QTest::newRow("words after the fourth ignored")
        << QStringLiteral("sa pw s.zks db:5433 extra more") << QStringLiteral("pw")
        << QStringLiteral("db:5433");
}

void TestInstallArguments::readsWords() {
    QFETCH(QString, commandLine);
    QFETCH(QString, password);
    QFETCH(QString, server);

    const InstallArguments arguments = parseInstallArguments(splitCommandLine(commandLine));
    QCOMPARE(arguments.user, QStringLiteral("sa"));
    QCOMPARE(arguments.password, password);
    QCOMPARE(arguments.scriptPath, QStringLiteral("s.zks"));
    QCOMPARE(arguments.server, server);
}

void TestInstallArguments::fewerThanThreeWordsIsUsageError_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("none") << QString();
    QTest::newRow("two") << QStringLiteral("sa secret");
}

void TestInstallArguments::fewerThanThreeWordsIsUsageError() {
    QFETCH(QString, commandLine);
    try {
        parseInstallArguments(splitCommandLine(commandLine));
        QFAIL("no usage error");
    } catch (const InstallError& error) {
        // Both an empty line and two words are refused, with a message that starts with the usage
        // text.
        QCOMPARE(error.exitCode(), kExitUsage);
        QVERIFY(error.message().startsWith(QLatin1String("Usage:")));
    }
}

void TestInstallArguments::threeWordsMeanThisComputer() {
    const InstallArguments arguments =
        parseInstallArguments(splitCommandLine(QStringLiteral("sa null s.zks")));
    // An empty server word and an environment without PGPORT give this computer's host name and
    // port 5432.
    const ServerAddress address = installServerAddress(arguments.server, QProcessEnvironment());
    QCOMPARE(address.host, QSysInfo::machineHostName());
    QCOMPARE(address.port, QStringLiteral("5432"));
}

void TestInstallArguments::parsesServer_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("pgPort");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");

    // How addresses are written is the database layer's rule; these rows are the installer's.
    const QString thisComputer = QSysInfo::machineHostName();
    // Without a server word, the port comes from PGPORT when it is set.
    QTest::newRow("default port from PGPORT")
        << QString() << QStringLiteral("6543") << thisComputer << QStringLiteral("6543");
    // A port written in the server word beats PGPORT.
    QTest::newRow("host and port win over PGPORT")
        << QStringLiteral("db:5433") << QStringLiteral("6543") << QStringLiteral("db")
        << QStringLiteral("5433");
    // An empty host before the colon still means this computer.
    QTest::newRow("port only") << QStringLiteral(":5433") << QString() << thisComputer
                               << QStringLiteral("5433");
    // The folder path is kept as the host, and the number after the colon is the port.
    QTest::newRow("socket folder and port")
        << QStringLiteral("/tmp/pg/socket:55998") << QString() << QStringLiteral("/tmp/pg/socket")
        << QStringLiteral("55998");
}

void TestInstallArguments::parsesServer() {
    QFETCH(QString, server);
    QFETCH(QString, pgPort);
    QFETCH(QString, host);
    QFETCH(QString, port);

    QProcessEnvironment environment;
    // PGPORT is inserted only for rows that give it, so the other rows run without it whatever the
    // test process has set.
    if (!pgPort.isEmpty()) {
        environment.insert(QStringLiteral("PGPORT"), pgPort);
    }
    const ServerAddress address = installServerAddress(server, environment);
    QCOMPARE(address.host, host);
    QCOMPARE(address.port, port);
}

void TestInstallArguments::refusesBadPort_data() {
    // Which addresses are bad is the database layer's rule; the installer calls them usage.
    QTest::addColumn<QString>("server");
    QTest::newRow("port with letters") << QStringLiteral("db:abc");
    // The bracket form with text but no colon after the closing bracket is refused, not read as a
    // host.
    QTest::newRow("text after the bracket") << QStringLiteral("[::1]5432");
}

void TestInstallArguments::refusesBadPort() {
    QFETCH(QString, server);
    try {
        installServerAddress(server, QProcessEnvironment());
        QFAIL("port accepted");
    } catch (const InstallError& error) {
        QCOMPARE(error.exitCode(), kExitUsage);
        // The message must quote the server word as typed, so the user sees what was refused.
        QVERIFY2(error.message().contains(server), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(TestInstallArguments)
#include "tst_installarguments.moc"

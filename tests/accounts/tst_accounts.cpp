// Prepaid accounts in memory: passwords kept only as hashes, security codes, and who may log on.
#include "accounts/PasswordHash.h"
#include "accounts/zkaccounts.h"
#include "gateway/ResultSet.h"

#include <QtTest>

using namespace zk;

namespace {

QString hashOf(const char* clear) {
    static QHash<QString, QString> cache;
    const QString key = QString::fromUtf8(clear);
    if (!cache.contains(key)) {
        cache.insert(key, hashPassword(key));
    }
    return cache.value(key);
}

TAccount account(int id, const char* name, const char* password, bool enabled = true,
                 bool blocked = false) {
    TAccount a;
    a.id = id;
    a.name = QString::fromUtf8(name);
    a.password = hashOf(password);
    a.isenabled = enabled;
    a.isblocked = blocked;
    for (int k = 0; k < TAccount::kCodes; ++k) {
        a.codes[k] = QStringLiteral("%1").arg(1000 + id % 100 * 10 + k, 4, 10, QLatin1Char('0'));
    }
    return a;
}

}  // namespace

class TestAccounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passwordsAreHashed();
    void accountForLogon_data();
    void accountForLogon();
    void codesFromTheStoredText();
    void newCodes();
};

void TestAccounts::passwordsAreHashed() {
    const QString hash = hashPassword(QStringLiteral("Пароль 'x'"));
    QVERIFY(isPasswordHash(hash));
    QVERIFY(!hash.contains(QStringLiteral("Пароль")));
    QVERIFY(passwordMatches(hash, QStringLiteral("Пароль 'x'")));
    QVERIFY(!passwordMatches(hash, QStringLiteral("пароль 'x'")));
    QVERIFY2(hashPassword(QStringLiteral("same")) != hashPassword(QStringLiteral("same")),
             "salted");
    QVERIFY2(!passwordMatches(QStringLiteral("secret"), QStringLiteral("secret")),
             "a clear text is never a match");
}

void TestAccounts::accountForLogon_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("codesOn");
    QTest::addColumn<int>("codeIndex");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("found");
    QTest::newRow("number with leading zeros")
        << QStringLiteral("01005") << QStringLiteral("pw5") << false << -1 << QString() << 0;
    QTest::newRow("name, exact case")
        << QStringLiteral("Alex") << QStringLiteral("pw5") << false << -1 << QString() << 0;
    QTest::newRow("name, other case")
        << QStringLiteral("alex") << QStringLiteral("pw5") << false << -1 << QString() << 2;
    QTest::newRow("wrong password")
        << QStringLiteral("Alex") << QStringLiteral("pw6") << false << -1 << QString() << -1;
    QTest::newRow("switched off") << QStringLiteral("Off") << QStringLiteral("pw") << false << -1
                                  << QString() << -1;
    QTest::newRow("blocked") << QStringLiteral("1007") << QStringLiteral("pw") << false << -1
                             << QString() << -1;
    QTest::newRow("code right") << QStringLiteral("1005") << QStringLiteral("pw5") << true << 3
                                << QStringLiteral("1053") << 0;
    QTest::newRow("code wrong") << QStringLiteral("1005") << QStringLiteral("pw5") << true << 3
                                << QStringLiteral("1054") << -1;
    QTest::newRow("codes on, index -1") << QStringLiteral("1005") << QStringLiteral("pw5") << true
                                        << -1 << QStringLiteral("1053") << -1;
    QTest::newRow("codes on, index 20") << QStringLiteral("1005") << QStringLiteral("pw5") << true
                                        << 20 << QStringLiteral("1053") << -1;
    QTest::newRow("name that is another's number: first that qualifies")
        << QStringLiteral("1009") << QStringLiteral("other") << false << -1 << QString() << 5;
    QTest::newRow("empty login") << QString() << QString() << false << -1 << QString() << -1;
    QTest::newRow("slash and quotes")
        << QStringLiteral("a/b'\"") << QStringLiteral("x") << false << -1 << QString() << -1;
}

void TestAccounts::accountForLogon() {
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, codesOn);
    QFETCH(int, codeIndex);
    QFETCH(QString, code);
    QFETCH(int, found);
    TAccountSystem system;
    system.bUseSecurityCodes = codesOn;
    system.add(account(1005, "Alex", "pw5"));
    system.add(account(1006, "Off", "pw", false));
    system.add(account(1008, "alex", "pw5"));
    system.add(account(1007, "Blocked", "pw", true, true));
    system.add(account(1009, "Nine", "nine"));
    system.add(account(1010, "1009", "other"));
    const int number =
        firstMatchingAccount(system.LogonCandidates(login, codeIndex, code), password);
    QCOMPARE(number < 0 ? -1 : system.IndexOfNumber(number), found);
}

void TestAccounts::codesFromTheStoredText() {
    QString digits;
    for (int i = 0; i < 78; ++i) {
        digits += QChar(u'0' + i % 10);
    }
    const QStringList columns = {QStringLiteral("id"),
                                 QStringLiteral("name"),
                                 QStringLiteral("password"),
                                 QStringLiteral("email"),
                                 QStringLiteral("phone"),
                                 QStringLiteral("balance"),
                                 QStringLiteral("seccodes"),
                                 QStringLiteral("isenabled"),
                                 QStringLiteral("isblocked"),
                                 QStringLiteral("isprivileged"),
                                 QStringLiteral("privilegedDiscount"),
                                 QStringLiteral("zeroBalance"),
                                 QStringLiteral("summary")};
    const QVector<std::optional<QString>> row = {QStringLiteral("7"),
                                                 QStringLiteral("n"),
                                                 QString(),
                                                 QString(),
                                                 QString(),
                                                 QStringLiteral("12.5"),
                                                 digits,
                                                 QStringLiteral("t"),
                                                 QStringLiteral("f"),
                                                 QStringLiteral("f"),
                                                 QStringLiteral("0"),
                                                 QStringLiteral("-10"),
                                                 QStringLiteral("100")};
    const ResultSet rows(columns, {row});
    TAccount a;
    a.ReadRow(rows, 0);
    QCOMPARE(a.codes[0], QStringLiteral("0123"));
    QCOMPARE(a.codes[18], digits.mid(72, 4));
    QCOMPARE(a.codes[19], QString());
    QVERIFY(a.isenabled);
    QVERIFY(!a.isblocked);
    QCOMPARE(a.balance, 12.5);
    QCOMPARE(a.zeroBalance, -10.0);
}

void TestAccounts::newCodes() {
    const QString a = TAccountSystem::NewSecurityCodes();
    const QString b = TAccountSystem::NewSecurityCodes();
    QCOMPARE(a.size(), 80);
    QVERIFY(a != b);
    for (QChar c : QString(a + b)) {
        QVERIFY(c.isDigit());
    }
}

QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"

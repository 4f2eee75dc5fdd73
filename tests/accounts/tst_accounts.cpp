// Prepaid accounts in memory: passwords kept only as hashes, whose keys the desk makes again for
// the database to compare, and security codes.
#include "accounts/PasswordHash.h"
#include "accounts/zkaccounts.h"
#include "gateway/ResultSet.h"

#include <QtTest>

using namespace zk;

namespace {

// The cost and salt written into a stored string, and the hash that follows them.
std::pair<PasswordSalt, QString> partsOf(const QString& stored) {
    // Accepts only argon2id version 19 with one lane and an unpadded base64 salt and hash. It
    // captures memory, passes, salt and hash in that order.
    static const QRegularExpression form(QStringLiteral(
        R"(^\$argon2id\$v=19\$m=(\d+),t=(\d+),p=1\$([A-Za-z0-9+/]+)\$([A-Za-z0-9+/]+)$)"));
    const QRegularExpressionMatch m = form.match(stored);
    if (!m.hasMatch()) {
        // A string of any other form gives an empty hash, which the caller's isEmpty check
        // catches.
        return {};
    }
    // The key length comes from the length of the unpadded base64 hash: 43 characters give 43 * 3
    // / 4 = 32 bytes, with integer division dropping the remainder.
    return {{m.captured(3), m.captured(1).toInt(), m.captured(2).toInt(),
             int(m.captured(4).size() * 3 / 4)},
            m.captured(4)};
}

}  // namespace

class TestAccounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passwordsAreHashed();
    void keyOfTheRightPasswordIsTheStoredHash();
    void unusableSaltGivesNoKey_data();
    void unusableSaltGivesNoKey();
    void accountFromItsRow();
    void newCodes();
};

void TestAccounts::passwordsAreHashed() {
    // A non-Latin password with a quote in it: the stored form must be an argon2id string that
    // does not contain the clear text.
    const QString hash = hashPassword(QStringLiteral("Пароль 'x'"));
    QVERIFY2(hash.startsWith(QLatin1String("$argon2id$")), qPrintable(hash));
    QVERIFY(!hash.contains(QStringLiteral("Пароль")));
    // Hashing the same password twice must give different strings, which holds only if each call
    // picks a new salt.
    QVERIFY2(hashPassword(QStringLiteral("same")) != hashPassword(QStringLiteral("same")),
             "salted");
}

void TestAccounts::keyOfTheRightPasswordIsTheStoredHash() {
    // The database compares the desk's key with the stored string's hash: every password stored
    // so far must give exactly that hash again, a wrong one never.
    for (const QString& clear : {QStringLiteral("Пароль 'x'"), QString(), QStringLiteral("1")}) {
        const auto [salt, hash] = partsOf(hashPassword(clear));
        QVERIFY(!hash.isEmpty());
        // The key recomputed from the stored salt and costs must equal the stored hash text
        // exactly. One extra trailing space must give a different key that is still non-empty.
        QCOMPARE(passwordKey(salt, clear), hash);
        const QString wrong = passwordKey(salt, clear + u' ');
        QVERIFY(!wrong.isEmpty());
        QVERIFY(wrong != hash);
    }
}

void TestAccounts::unusableSaltGivesNoKey_data() {
    QTest::addColumn<QString>("salt");
    QTest::addColumn<int>("memoryKiB");
    QTest::addColumn<int>("passes");
    QTest::addColumn<int>("keyBytes");
    // A salt that passes: 22 characters of unpadded base64. Each row below breaks one parameter
    // and expects an empty key.
    const QString good = QStringLiteral("c29tZXNhbHRzb21lc2FsdA");
    QTest::newRow("salt too short") << QStringLiteral("c29tZXNhbHQ") << 65536 << 2 << 32;
    QTest::newRow("salt padded") << good + QStringLiteral("==") << 65536 << 2 << 32;
    QTest::newRow("salt not base64")
        << QStringLiteral("c29tZXNhbHRzb21lc2Fs!!") << 65536 << 2 << 32;
    QTest::newRow("no memory") << good << 0 << 2 << 32;
    QTest::newRow("no passes") << good << 65536 << 0 << 32;
    // Key lengths of 8 bytes and 1 MiB both fall outside the accepted range.
    QTest::newRow("key too short") << good << 65536 << 2 << 8;
    QTest::newRow("key too long") << good << 65536 << 2 << (1 << 20);
}

void TestAccounts::unusableSaltGivesNoKey() {
    QFETCH(QString, salt);
    QFETCH(int, memoryKiB);
    QFETCH(int, passes);
    QFETCH(int, keyBytes);
    // passwordKey rejects its input by returning an empty string.
    QCOMPARE(passwordKey({salt, memoryKiB, passes, keyBytes}, QStringLiteral("pw")), QString());
}

void TestAccounts::accountFromItsRow() {
    // Names are listed in the same order as the row's values below.
    const QStringList columns = {
        QStringLiteral("id"),           QStringLiteral("name"),
        QStringLiteral("haspassword"),  QStringLiteral("email"),
        QStringLiteral("phone"),        QStringLiteral("balance"),
        QStringLiteral("isenabled"),    QStringLiteral("isblocked"),
        QStringLiteral("isprivileged"), QStringLiteral("privilegedDiscount"),
        QStringLiteral("zeroBalance"),  QStringLiteral("summary"),
        QStringLiteral("discount"),     QStringLiteral("version")};
    // Booleans arrive as t or f and numbers as text; email and phone are null strings.
    const QVector<std::optional<QString>> row = {QStringLiteral("7"),
                                                 QStringLiteral("n"),
                                                 QStringLiteral("t"),
                                                 QString(),
                                                 QString(),
                                                 QStringLiteral("12.5"),
                                                 QStringLiteral("t"),
                                                 QStringLiteral("f"),
                                                 QStringLiteral("f"),
                                                 QStringLiteral("0"),
                                                 QStringLiteral("-10"),
                                                 QStringLiteral("100"),
                                                 QStringLiteral("15"),
                                                 QStringLiteral("4294967295")};
    const ResultSet rows(columns, {row});
    TAccount a;
    a.ReadRow(rows, 0);
    QVERIFY(a.hasPassword);
    QVERIFY(a.isenabled);
    QVERIFY(!a.isblocked);
    QCOMPARE(a.balance, 12.5);
    QCOMPARE(a.zeroBalance, -10.0);
    QCOMPARE(a.discount, 15);
    QCOMPARE(a.version, Q_INT64_C(4294967295));  // a transaction number past 2^31
}

void TestAccounts::newCodes() {
    const QString a = TAccountSystem::NewSecurityCodes();
    const QString b = TAccountSystem::NewSecurityCodes();
    // Each of the two calls gives 80 characters, all digits, and the two results must differ.
    QCOMPARE(a.size(), 80);
    QVERIFY(a != b);
    for (QChar c : QString(a + b)) {
        QVERIFY(c.isDigit());
    }
}

QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"

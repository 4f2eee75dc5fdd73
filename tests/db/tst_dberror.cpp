// What the operator is told about a database error: every SQLSTATE our database raises has a kind
// of its own, and every kind has its explanation in both languages.
#include "gateway/DbErrorText.h"
#include "lang/ZKlangutils.h"
#include "support/TestLanguage.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

using namespace zk;

// Registers DbError::Kind so it can be used as a QTest data column.
Q_DECLARE_METATYPE(DbError::Kind)

class TestDbError : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void kindOfState_data();
    void kindOfState();
    void everyStateTheDatabaseRaisesHasItsKind();
    void everyKindIsExplainedInBothLanguages();
    void clientFailuresCarryTheStateOfTheirKind();
    void textPutsTheServerWordsAfterTheExplanation();
};

// Loads the language table once before all tests, because the explanation checks below read their
// texts from it.
void TestDbError::initTestCase() {
    QVERIFY(test::loadTestLanguage());
}

void TestDbError::kindOfState_data() {
    QTest::addColumn<QString>("sqlState");
    QTest::addColumn<DbError::Kind>("kind");

    using K = DbError::Kind;
    // Several states share one kind. For example, 08006, 08P01 and 57P01 all mean ConnectionLost.
    // The ZK0xx states each have a dedicated kind, while P0001, XX000 and an empty state fall back
    // to Other.
    const std::pair<const char*, K> rows[] = {
        {"42501", K::PermissionDenied},
        {"57014", K::Timeout},
        {"08006", K::ConnectionLost},
        {"08P01", K::ConnectionLost},
        {"57P01", K::ConnectionLost},
        {"22023", K::InvalidValue},
        {"22P02", K::InvalidValue},
        {"22004", K::MissingValue},
        {"P0002", K::NotFound},
        {"02000", K::NotFound},
        {"55000", K::WrongState},
        {"55006", K::InUse},
        {"23505", K::Duplicate},
        {"42710", K::Duplicate},
        {"23503", K::Integrity},
        {"23514", K::Integrity},
        {"ZK001", K::BalanceTooLow},
        {"ZK002", K::MomentOffClock},
        {"ZK003", K::ShiftClosed},
        {"ZK004", K::OffTariff},
        {"ZK005", K::ChangedMeanwhile},
        {"ZK006", K::TooManyTries},
        {"40001", K::Conflict},
        {"40P01", K::Conflict},
        {"53300", K::ServerResources},
        {"53100", K::ServerResources},
        {"57P03", K::ServerStarting},
        {"42883", K::SchemaMismatch},
        {"42P01", K::SchemaMismatch},
        {"28P01", K::WrongPassword},
        {"28000", K::LoginRefused},
        {"3D000", K::UnknownDatabase},
        {"P0001", K::Other},
        {"XX000", K::Other},
        {"", K::Other},
    };
    for (const auto& [state, kind] : rows) {
        // The empty state gets the tag "no state", so the row still has a readable name.
        QTest::newRow(*state ? state : "no state") << QString::fromLatin1(state) << kind;
    }
}

void TestDbError::kindOfState() {
    QFETCH(QString, sqlState);
    QFETCH(DbError::Kind, kind);
    QCOMPARE(int(DbError::kindOf(sqlState)), int(kind));
    // Constructing a DbError from a state must derive the same kind as kindOf().
    QCOMPARE(int(DbError(sqlState, QStringLiteral("m")).kind()), int(kind));
}

// Every state that the database functions raise with ERRCODE = '<five characters>' must map to a
// specific kind.
void TestDbError::everyStateTheDatabaseRaisesHasItsKind() {
    // Read from the SQL itself, so that a state added there without a kind here is caught.
    static const QRegularExpression raised(QStringLiteral("ERRCODE\\s*=\\s*'([0-9A-Z]{5})'"));
    const QDir functions(qEnvironmentVariable("ZK_SOURCE_DIR") +
                         QStringLiteral("/database/functions"));
    const QStringList files = functions.entryList({QStringLiteral("*.sql")});
    QVERIFY2(!files.isEmpty(), qPrintable(functions.path()));
    QSet<QString> states;
    for (const QString& name : files) {
        QFile file(functions.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString sql = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& m : raised.globalMatch(sql)) {
            states.insert(m.captured(1));
        }
    }
    // ZK001 is a state the SQL is known to raise. Checking for it guards against a pattern that
    // matches nothing, since the loop below would then pass with an empty set.
    QVERIFY2(states.contains(QStringLiteral("ZK001")), "the scan finds the raised states");
    for (const QString& state : states) {
        const DbError::Kind kind = DbError::kindOf(state);
        // Other and SchemaMismatch both count as "no kind of its own". A raised state must
        // therefore map to one of the remaining kinds.
        QVERIFY2(kind != DbError::Kind::Other && kind != DbError::Kind::SchemaMismatch,
                 qPrintable(state + QStringLiteral(" has no kind of its own")));
    }
}

// Each kind from 0 to kKindCount-1 must have a key in the language table with non-empty English
// and Russian texts. Collecting the keys in a set makes two kinds that share a key show up as a
// size below kKindCount.
void TestDbError::everyKindIsExplainedInBothLanguages() {
    QSet<QString> keys;
    // This loop relies on the kinds being numbered contiguously from 0.
    for (int k = 0; k < DbError::kKindCount; ++k) {
        const QString key = QLatin1String(dbErrorKey(DbError::Kind(k)));
        const auto entry =
            std::find_if(languageTable().entries().begin(), languageTable().entries().end(),
                         [&](const LanguageEntry& e) { return e.key == key; });
        QVERIFY2(entry != languageTable().entries().end(), qPrintable(key));
        QVERIFY2(!entry->english.isEmpty() && !entry->russian.isEmpty(), qPrintable(key));
        keys.insert(key);
    }
    QCOMPARE(keys.size(), DbError::kKindCount);
}

// A kind raised by the client with an empty state gets a fixed default state, for example
// NotConnected gets 08003. A state that is given explicitly is kept instead, as the 57P01 case
// shows.
void TestDbError::clientFailuresCarryTheStateOfTheirKind() {
    using K = DbError::Kind;
    const std::pair<K, const char*> rows[] = {
        {K::NotConnected, "08003"}, {K::ConnectionLost, "08006"}, {K::ServerUnreachable, "08001"},
        {K::NoAnswer, "08001"},     {K::BadAddress, "08001"},     {K::PasswordMissing, "28000"},
        {K::NotFound, "P0002"},     {K::Other, "XX000"},
    };
    for (const auto& [kind, state] : rows) {
        QCOMPARE(DbError(kind, QString(), QStringLiteral("m")).sqlState(), QLatin1String(state));
    }
    QCOMPARE(DbError(K::ConnectionLost, QStringLiteral("57P01"), QStringLiteral("m")).sqlState(),
             QStringLiteral("57P01"));
}

// dbErrorText gives the translated explanation, then a newline, then the server's message.
void TestDbError::textPutsTheServerWordsAfterTheExplanation() {
    languageTable().setLanguage(Language::Russian);
    const DbError error(QStringLiteral("ZK001"), QStringLiteral("balance too low: account 7"));
    QCOMPARE(dbErrorText(error),
             Translate("ErrDbBalanceTooLow") + QStringLiteral("\nbalance too low: account 7"));
    QVERIFY(!Translate("ErrDbBalanceTooLow").contains(QLatin1String("balance")));
    languageTable().setLanguage(Language::English);
    // Without any server words, the text is the explanation alone, with no trailing newline.
    QCOMPARE(dbErrorText(DbError(DbError::Kind::NotConnected, QString(), QString())),
             Translate("ErrDbNotConnected"));
}

QTEST_GUILESS_MAIN(TestDbError)
#include "tst_dberror.moc"

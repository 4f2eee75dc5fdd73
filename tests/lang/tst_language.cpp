// The language file: its exact binary form, the lookup rules and what a damaged file does.
#include "lang/LanguageSource.h"
#include "lang/ZKlangutils.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace zk;

namespace {

// Builds the bytes expected for one string: a four-byte count of UTF-16 units, then each unit,
// both copied straight from memory in host byte order. For "ab" on a little-endian host that is 02
// 00 00 00 61 00 62 00, eight bytes in all. An empty string gives only the four-byte count of
// zero.
QByteArray counted(const QString& text) {
    QByteArray bytes;
    const qint32 n = qint32(text.size());
    bytes.append(reinterpret_cast<const char*>(&n), 4);
    for (QChar c : text) {
        const quint16 unit = c.unicode();
        bytes.append(reinterpret_cast<const char*>(&unit), 2);
    }
    return bytes;
}

// Entries are appended in the given order, and duplicates are kept, because lookupRules depends on
// two entries sharing a key. The save name is what translate writes to when it appends an unknown
// key.
LanguageTable tableOf(const QVector<LanguageEntry>& entries, const QString& file) {
    LanguageTable table;
    for (const LanguageEntry& e : entries) {
        table.append(e);
    }
    table.setSaveFileName(file);
    return table;
}

// Neither the open nor the load result is checked here. Callers judge the outcome by the number of
// entries that came back.
LanguageTable reload(const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    LanguageTable table;
    table.load(f);
    return table;
}

}  // namespace

class TestLanguage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileHasTheExactCountedForm();
    void unknownKeyIsAppendedOnceAndSaved();
    void lookupRules();
    void languageNumbers();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void fullTableIsNeverOverrun();
    void sourceParsing();
    void shippedFileHasBothLanguages();

private:
    // Shared by every test function in this class. Each one saves under its own file name, so
    // their files never collide.
    QTemporaryDir dir_;
};

// The expected layout is the banner as a counted string, the entry count as four raw bytes, then
// key, English and Russian as counted strings for each entry in order. Two entries make the
// banner, 2, and six counted strings. The "empty" entry shows that empty texts are written as a
// zero count rather than left out.
void TestLanguage::fileHasTheExactCountedForm() {
    LanguageTable table = tableOf(
        {{QStringLiteral("LoginOK"), QStringLiteral("Logged on"), QStringLiteral("Вход выполнен")},
         {QStringLiteral("empty"), QString(), QString()}},
        QString());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    table.write(buffer);
    const qint32 two = 2;
    const QByteArray expected =
        counted(languageFileBanner()) + QByteArray(reinterpret_cast<const char*>(&two), 4) +
        counted(QStringLiteral("LoginOK")) + counted(QStringLiteral("Logged on")) +
        counted(QStringLiteral("Вход выполнен")) + counted(QStringLiteral("empty")) +
        counted(QString()) + counted(QString());
    QCOMPARE(buffer.data(), expected);

    // The buffer is reopened for reading so that load starts at the first byte just written. The
    // Cyrillic check proves that code units beyond Latin-1 survive the round trip.
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    LanguageTable back;
    QVERIFY(back.load(buffer));
    QCOMPARE(back.entries().size(), 2);
    QCOMPARE(back.entries()[0].russian, QStringLiteral("Вход выполнен"));
}

void TestLanguage::unknownKeyIsAppendedOnceAndSaved() {
    const QString file = dir_.filePath(QStringLiteral("append.lng"));
    LanguageTable table =
        tableOf({{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("А")}}, file);
    // An empty key gives empty text and is not appended, so the saved file below still ends up
    // with exactly two entries.
    QCOMPARE(table.translate(QString()), QString());
    // The first lookup of an unknown key returns the marker and appends the key with empty texts.
    // The second lookup then finds that entry and returns its empty English text, which shows the
    // key was appended only once.
    QCOMPARE(table.translate(QStringLiteral("newKey")), QStringLiteral("_unknown_"));
    QCOMPARE(table.translate(QStringLiteral("newKey")), QString());
    // The file on disk already holds the new key, although nothing called write: the append saved
    // it.
    const LanguageTable saved = reload(file);
    QCOMPARE(saved.entries().size(), 2);
    QCOMPARE(saved.entries().last().key, QStringLiteral("newKey"));
    // The save leaves no file with a ".tmp" suffix beside its target.
    QVERIFY(!QFile::exists(file + QStringLiteral(".tmp")));
}

void TestLanguage::lookupRules() {
    LanguageTable table =
        tableOf({{QStringLiteral("k"), QStringLiteral("first"), QStringLiteral("первый")},
                 {QStringLiteral("k"), QStringLiteral("second"), QStringLiteral("второй")},
                 {QStringLiteral("noRu"), QStringLiteral("English only"), QString()},
                 {QStringLiteral("other"), QStringLiteral("second"), QStringLiteral("x")}},
                dir_.filePath(QStringLiteral("rules.lng")));
    // With two entries under "k", the later one wins: "second", not "first".
    QCOMPARE(table.translate(QStringLiteral("k")), QStringLiteral("second"));
    // "second" is the English text of both the second "k" entry and "other". The later match,
    // "other", is returned.
    QCOMPARE(table.keyOfText(QStringLiteral("second")), QStringLiteral("other"));
    QCOMPARE(table.keyOfText(QStringLiteral("nothing")), QString());
    // Keys match case-sensitively, so "K" is unknown and gets the marker.
    QCOMPARE(table.translate(QStringLiteral("K")), QStringLiteral("_unknown_"));
    table.setLanguage(Language::Russian);
    QCOMPARE(table.translate(QStringLiteral("k")), QStringLiteral("второй"));
    // An empty Russian text is returned as it is, with no fall-back to the English column.
    QCOMPARE(table.translate(QStringLiteral("noRu")), QString());
    // After setLanguage, keyOfText searches the Russian column, where "первый" belongs only to the
    // first "k" entry.
    QCOMPARE(table.keyOfText(QStringLiteral("первый")), QStringLiteral("k"));
}

void TestLanguage::languageNumbers() {
    // Only 2 selects Russian. Every other number tried, including 0 and negatives, falls back to
    // English.
    QCOMPARE(languageFromNumber(2), Language::Russian);
    for (int n : {1, 0, 3, -1}) {
        QCOMPARE(languageFromNumber(n), Language::English);
    }
}

void TestLanguage::damagedFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    const qint32 two = 2;
    // The file claims two entries but holds only one entry's three strings, so load runs out of
    // bytes partway through the second entry.
    const QByteArray whole =
        counted(QStringLiteral("banner")) + QByteArray(reinterpret_cast<const char*>(&two), 4) +
        counted(QStringLiteral("a")) + counted(QStringLiteral("b")) + counted(QStringLiteral("c"));
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("banner only") << counted(QStringLiteral("banner"));
    QTest::newRow("entry missing") << whole;
    // Dropping the last byte cuts the final code unit in half.
    QTest::newRow("cut inside a string") << whole.left(whole.size() - 1);
    QByteArray huge = counted(QStringLiteral("banner"));
    // The first key claims 0x7fffffff code units, and the data ends right after that count.
    const qint32 length = 0x7fffffff;
    huge.append(reinterpret_cast<const char*>(&two), 4)
        .append(reinterpret_cast<const char*>(&length), 4);
    QTest::newRow("absurd length") << huge;
}

void TestLanguage::damagedFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LanguageTable table;
    // Every row must both fail and leave the table empty, so no partial entries survive a refused
    // load.
    QVERIFY(!table.load(buffer));
    QVERIFY(table.entries().isEmpty());
}

void TestLanguage::fullTableIsNeverOverrun() {
    QVector<LanguageEntry> many;
    // The file is assembled by hand here, rather than through write, and holds five entries beyond
    // kCapacity.
    for (int i = 0; i < LanguageTable::kCapacity + 5; ++i) {
        many.append({QStringLiteral("k%1").arg(i), QString(), QString()});
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    // The count goes through a little-endian QDataStream, while the strings around it come from
    // counted's raw host-order copies.
    out.setByteOrder(QDataStream::LittleEndian);
    buffer.write(counted(QStringLiteral("b")));
    out << qint32(many.size());
    for (const LanguageEntry& e : many) {
        buffer.write(counted(e.key) + counted(e.english) + counted(e.russian));
    }
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    LanguageTable table;
    QVERIFY(table.load(buffer));
    // Loading succeeds and stops at kCapacity entries. droppedOnLoad reports the five that did not
    // fit.
    QCOMPARE(table.entries().size(), LanguageTable::kCapacity);
    QCOMPARE(table.droppedOnLoad(), 5);

    const QString file = dir_.filePath(QStringLiteral("full.lng"));
    table.setSaveFileName(file);
    // A full table still answers the marker for an unknown key, but it appends nothing.
    QCOMPARE(table.translate(QStringLiteral("oneMore")), QStringLiteral("_unknown_"));
    QCOMPARE(table.entries().size(), LanguageTable::kCapacity);
    // The table is not saved either. Saving would overwrite the file with the five dropped entries
    // missing.
    QVERIFY2(!QFile::exists(file),
             "a full table does not rewrite the file without its dropped entries");
}

void TestLanguage::sourceParsing() {
    const QByteArray source =
        "# comment\n"
        "\n"
        "multi\tLine one\\nline two\tСтрока\\tтаб\\\\\r\n"
        "dup\ta\tb\n"
        "dup\tc\td\n"
        "short\tonly two\n"
        "bad\tx\\q\ty\n";
    const LanguageSourceResult parsed = parseLanguageSource(source);
    // Of the five data lines, "multi" and the first "dup" are kept. The repeated "dup", "short"
    // with only two fields, and "bad" with its \q escape make the three errors.
    QCOMPARE(parsed.entries.size(), 2);
    QCOMPARE(parsed.entries[0].english, QStringLiteral("Line one\nline two"));
    QCOMPARE(parsed.entries[0].russian, QStringLiteral("Строка\tтаб\\"));
    QCOMPARE(parsed.errors.size(), 3);
    QVERIFY(parsed.errors[0].startsWith(QStringLiteral("line 5:")));
}

void TestLanguage::shippedFileHasBothLanguages() {
    const LanguageTable shipped =
        reload(qEnvironmentVariable("ZK_STAGE_DIR") + QStringLiteral("/ZKServer.lng"));
    QVERIFY(shipped.entries().size() > 100);
    const QStringList keys = {QStringLiteral("formLogonCaption"),
                              QStringLiteral("LoginOK"),
                              QStringLiteral("ErrSQLServerNotExistHelp"),
                              QStringLiteral("msgBaseConnectLost"),
                              QStringLiteral("ErrorDifferentBaseAndApp"),
                              QStringLiteral("mnuBossOptions"),
                              QStringLiteral("Monday"),
                              QStringLiteral("ErrDbPermission")};
    // Each listed key must be present and carry both English and Russian text. The failure message
    // names the key.
    for (const QString& key : keys) {
        const auto it = std::find_if(shipped.entries().begin(), shipped.entries().end(),
                                     [&](const LanguageEntry& e) { return e.key == key; });
        QVERIFY2(it != shipped.entries().end(), qPrintable(key));
        QVERIFY2(!it->english.isEmpty() && !it->russian.isEmpty(), qPrintable(key));
    }
}

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"

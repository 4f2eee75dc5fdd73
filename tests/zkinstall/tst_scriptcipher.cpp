/*
 * Tests the enciphering of install scripts. ScriptCipher turns one line into a record: a
 * block-count byte followed by that many 8-byte enciphered blocks. It also decodes blocks back
 * into the line. encipherScript, decipherScript and ScriptReader handle whole scripts line by
 * line, and the key comes from builtInScriptKey or scriptKeyFromEnvironment. Every refusal is
 * expected as an InstallError whose message the tests search.
 */
#include "zkinstall/InstallError.h"
#include "zkinstall/ScriptCipher.h"
#include "zkinstall/ScriptFile.h"
#include "zkinstall/ScriptKey.h"
#include "zkinstall/ScriptReader.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace zk::install;

namespace {

// Gives a key of the right size with every byte the same, which is enough to tell two keys apart.
QByteArray keyOf(char fill) {
    return QByteArray(kScriptKeySize, fill);
}

// Runs the action and returns the message of the InstallError it throws, or an empty string if it
// throws none; other exceptions pass through.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const InstallError& error) {
        return error.message();
    }
    return QString();
}

// The records are taken by value because QBuffer needs a QByteArray it can point at for the whole
// read.
QByteArray readAll(QByteArray records, const ScriptCipher& cipher) {
    QBuffer buffer(&records);
    buffer.open(QIODevice::ReadOnly);
    return decipherScript(buffer, cipher);
}

}  // namespace

class TestScriptCipher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void refusesLine_data();
    void refusesLine();
    void blocksAreEncipheredIndependently();
    void builtInKeyReadsScriptsOfEarlierBuilds();
    void keySetting_data();
    void keySetting();
    void readerRefusesCutOffRecord();
    void readerRefusesWrongKey();
    void scriptKeepsLineNumbers();
    void scriptErrorNamesLine();
};

void TestScriptCipher::roundTrip_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("blocks");

    // An empty line gives a record of just the count byte, zero.
    QTest::newRow("empty") << QByteArray() << 0;
    // Lines shorter than a block are padded, so "GO" costs one full block.
    QTest::newRow("short, padded") << QByteArray("GO") << 1;
    QTest::newRow("one full block") << QByteArray("SELECT 1") << 1;
    // Nine bytes need two blocks: the count is the line length rounded up to a multiple of 8, then
    // divided by 8.
    QTest::newRow("one byte into the next block") << QByteArray("SELECT 12") << 2;
    // The count is in bytes, not characters: a tab, "INSERT ", two quotes and four two-byte
    // Cyrillic letters make 18 bytes, which need three blocks.
    QTest::newRow("tabs and Cyrillic") << QByteArray("\tINSERT 'Клуб'") << 3;
    // kMaxLineLength fills exactly 255 blocks, the most one count byte can hold, which makes it
    // 2040 bytes.
    QTest::newRow("longest line") << QByteArray(ScriptCipher::kMaxLineLength, 'x') << 255;
}

void TestScriptCipher::roundTrip() {
    QFETCH(QByteArray, line);
    QFETCH(int, blocks);

    const ScriptCipher cipher(builtInScriptKey());
    const QByteArray record = cipher.encodeRecord(line);
    // The first byte of the record is the block count.
    QCOMPARE(quint8(record[0]), quint8(blocks));
    QCOMPARE(record.size(), 1 + blocks * ScriptCipher::kBlockSize);
    if (!line.isEmpty()) {
        // The plain line must not show through anywhere in the record.
        QVERIFY(!record.contains(line));
    }
    // Decoding works on the blocks alone, without the count byte, and removes the padding again.
    QCOMPARE(cipher.decodeBlocks(QByteArrayView(record).sliced(1)), line);
}

void TestScriptCipher::refusesLine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("reason");

    // One byte over the limit; the message names the length, 2041.
    QTest::newRow("too long") << QByteArray(ScriptCipher::kMaxLineLength + 1, 'x')
                              << QStringLiteral("2041 bytes");
    // The length is given so that the embedded zero byte is part of the line rather than its end.
    QTest::newRow("zero byte") << QByteArray("SELECT\0 1", 9) << QStringLiteral("zero byte");
    // Bytes that do not form valid UTF-8 are refused.
    QTest::newRow("not UTF-8") << QByteArray("SELECT '\xE9t\xE9'") << QStringLiteral("UTF-8");
}

void TestScriptCipher::refusesLine() {
    QFETCH(QByteArray, line);
    QFETCH(QString, reason);

    const ScriptCipher cipher(builtInScriptKey());
    const QString error = errorOf([&] { cipher.encodeRecord(line); });
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestScriptCipher::blocksAreEncipheredIndependently() {
    const ScriptCipher cipher(keyOf('k'));
    const QByteArray record = cipher.encodeRecord("ABCDEFGHABCDEFGH");
    // Equal 8-byte halves encipher to equal blocks, so no block depends on the one before it.
    QCOMPARE(record.mid(1, 8), record.mid(9, 8));
    // A block enciphers the same at the start of a longer line as it does alone.
    QCOMPARE(record.mid(1, 8), cipher.encodeRecord("ABCDEFGH").mid(1));
    // Changing the key changes the output.
    QVERIFY(ScriptCipher(keyOf('l')).encodeRecord("ABCDEFGH") != cipher.encodeRecord("ABCDEFGH"));
}

void TestScriptCipher::builtInKeyReadsScriptsOfEarlierBuilds() {
    // Install scripts outlive the build that made them; the built-in key and the cipher must not
    // drift.
    const ScriptCipher cipher(builtInScriptKey());
    QCOMPARE(cipher.encodeRecord("GO").toHex(), QByteArray("01229ad4982a87e716"));
}

void TestScriptCipher::keySetting_data() {
    QTest::addColumn<QString>("keyVariable");
    QTest::addColumn<QByteArray>("keyFile");  // null: ZK_SCRIPT_KEY_FILE not set
    QTest::addColumn<QByteArray>("expectedKey");
    QTest::addColumn<QString>("expectedError");

    const QByteArray key =
        QByteArray::fromHex("00112233445566778899aabbccddeeff0123456789abcdeffedcba9876543210");
    const QString hex = QString::fromLatin1(key.toHex());
    // With neither variable set, the built-in key is used and no error is raised.
    QTest::newRow("nothing set") << QString() << QByteArray() << builtInScriptKey() << QString();
    // ZK_SCRIPT_KEY holds the 32-byte key as 64 hex digits.
    QTest::newRow("hex in the variable") << hex << QByteArray() << key << QString();
    // Hex digits are read in either case.
    QTest::newRow("upper-case hex") << hex.toUpper() << QByteArray() << key << QString();
    // One digit short, or one digit that is not hex, fails with a message naming ZK_SCRIPT_KEY,
    // and no key is returned.
    QTest::newRow("63 hex digits") << hex.chopped(1) << QByteArray() << QByteArray()
                                   << QStringLiteral("ZK_SCRIPT_KEY must hold");
    QTest::newRow("not hex") << hex.chopped(1) + u'g' << QByteArray() << QByteArray()
                             << QStringLiteral("ZK_SCRIPT_KEY must hold");
    // A key file may hold the 32 bytes exactly as they are.
    QTest::newRow("raw file") << QString() << key << key << QString();
    // A key file may also hold the key as hex text, and the trailing line end is ignored.
    QTest::newRow("hex file with line end")
        << QString() << key.toHex().append('\n') << key << QString();
    // A file that is neither 32 raw bytes nor 64 hex digits is refused, and so is an empty one.
    QTest::newRow("31-byte file") << QString() << key.left(31) << QByteArray()
                                  << QStringLiteral("must hold 32 raw bytes or 64 hex digits");
    QTest::newRow("empty file") << QString() << QByteArray("") << QByteArray()
                                << QStringLiteral("must hold 32 raw bytes or 64 hex digits");
    // The variable and the file together are refused, even when both hold the same key.
    QTest::newRow("both set") << hex << key << QByteArray() << QStringLiteral("not both");
}

void TestScriptCipher::keySetting() {
    QFETCH(QString, keyVariable);
    QFETCH(QByteArray, keyFile);
    QFETCH(QByteArray, expectedKey);
    QFETCH(QString, expectedError);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcessEnvironment environment;
    // The variable is inserted even when empty, so the "nothing set" row shows that an empty
    // ZK_SCRIPT_KEY counts as not set.
    environment.insert(QStringLiteral("ZK_SCRIPT_KEY"), keyVariable);
    // A null keyFile means no file; QByteArray("") is not null, so the empty-file row still writes
    // a file.
    if (!keyFile.isNull()) {
        const QString path = folder.filePath(QStringLiteral("script.key"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(keyFile);
        environment.insert(QStringLiteral("ZK_SCRIPT_KEY_FILE"), path);
    }
    QByteArray key;
    const QString error = errorOf([&] { key = scriptKeyFromEnvironment(environment); });
    QVERIFY2(expectedError.isEmpty() ? error.isEmpty() : error.contains(expectedError),
             qPrintable(error));
    // When the call throws, key keeps its default empty array, which matches the empty expected
    // key of the failing rows.
    QCOMPARE(key, expectedKey);
}

void TestScriptCipher::readerRefusesCutOffRecord() {
    const ScriptCipher cipher(builtInScriptKey());
    QByteArray records = cipher.encodeRecord("SELECT 1") + cipher.encodeRecord("GO");
    // Dropping the last byte leaves the second record one byte short of its blocks.
    records.chop(1);
    QBuffer buffer(&records);
    buffer.open(QIODevice::ReadOnly);
    ScriptReader reader(buffer, cipher);
    // The complete first record still reads; only reaching the cut record throws, and the message
    // counts lines from 1.
    QCOMPARE(reader.nextLine().value_or(QByteArray()), QByteArray("SELECT 1"));
    const QString error = errorOf([&] { reader.nextLine(); });
    QVERIFY2(error.contains(QLatin1String("ends inside line 2")), qPrintable(error));
}

void TestScriptCipher::readerRefusesWrongKey() {
    const QByteArray records =
        ScriptCipher(keyOf('a')).encodeRecord("CREATE TABLE clients (id integer PRIMARY KEY)");
    // Records written with one key and read with another must be refused rather than returned as
    // garbage.
    const QString error = errorOf([&] { readAll(records, ScriptCipher(keyOf('b'))); });
    QVERIFY2(error.contains(QLatin1String("key is wrong")), qPrintable(error));
}

void TestScriptCipher::scriptKeepsLineNumbers() {
    // Empty lines keep their records so that a message's line number is the source line.
    const ScriptCipher cipher(builtInScriptKey());
    // The byte-order mark is dropped, CRLF counts as a line end, and the final line end starts no
    // extra line.
    const QByteArray records = encipherScript("\xEF\xBB\xBFSELECT 1\r\n\r\nGO\n", cipher);
    // The records are 9, 1 and 9 bytes: "SELECT 1" and "GO" take a count byte and one block each,
    // and the empty line takes only a zero count byte.
    QCOMPARE(records.size(), 9 + 1 + 9);
    QCOMPARE(readAll(records, cipher), QByteArray("SELECT 1\n\nGO\n"));
    // A lone line end is one empty line and reads back as one.
    QCOMPARE(readAll(encipherScript("\n", cipher), cipher), QByteArray("\n"));
    // An empty script has no records and reads back empty.
    QCOMPARE(readAll(encipherScript("", cipher), cipher), QByteArray());
}

void TestScriptCipher::scriptErrorNamesLine() {
    const ScriptCipher cipher(builtInScriptKey());
    const QByteArray plain = QByteArray("SELECT 1\nGO\n")
                                 .append(QByteArray(ScriptCipher::kMaxLineLength + 1, 'x'))
                                 .append("\nGO\n");
    const QString error = errorOf([&] { encipherScript(plain, cipher); });
    // The over-long third line is reported with its line number in front, counting from 1.
    QVERIFY2(error.startsWith(QLatin1String("line 3: ")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestScriptCipher)
#include "tst_scriptcipher.moc"

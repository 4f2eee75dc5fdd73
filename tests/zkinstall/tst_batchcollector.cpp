/*
 * Feeds script lines one at a time to BatchCollector::take, which returns a ScriptBatch only on a
 * line that is GO alone, in any letter case with blanks around it. The rows fix the batch text:
 * empty lines dropped, tabs deleted, and each kept line followed by " \n". A GO with nothing
 * before it yields no batch, and text after the last GO is left unfinished. A second test checks
 * that a batch records its first line and the numbers of that line and of its GO.
 */
#include "zkinstall/BatchCollector.h"

#include <QByteArrayList>
#include <QTest>

using namespace zk::install;

class TestBatchCollector : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void batches_data();
    void batches();
    void batchKnowsWhereItBegins();
};

void TestBatchCollector::batches_data() {
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArrayList>("expectedBatches");
    QTest::addColumn<bool>("expectUnfinished");

    QTest::newRow("go in any letter case with blanks around it")
        << QByteArrayList{"SELECT 1", "  go  ", "SELECT 2", " gO\t"}
        << QByteArrayList{"SELECT 1 \n", "SELECT 2 \n"} << false;
    // "GO;" is not a lone GO, so it joins the batch text and only the following GO ends it.
    QTest::newRow("GO; belongs to the batch")
        << QByteArrayList{"SELECT 1", "GO;", "GO"} << QByteArrayList{"SELECT 1 \nGO; \n"} << false;
    QTest::newRow("GO as part of a word")
        << QByteArrayList{"GOTO", "GO"} << QByteArrayList{"GOTO \n"} << false;
    QTest::newRow("tabs removed, letters become neighbours")
        << QByteArrayList{"SEL\tECT\t1", "GO"} << QByteArrayList{"SELECT1 \n"} << false;
    QTest::newRow("empty lines skipped") << QByteArrayList{"", "SELECT 1", "", "SELECT 2", "", "GO"}
                                         << QByteArrayList{"SELECT 1 \nSELECT 2 \n"} << false;
    QTest::newRow("text after the last GO stays unfinished")
        << QByteArrayList{"SELECT 1", "GO", "SELECT 2"} << QByteArrayList{"SELECT 1 \n"} << true;
    QTest::newRow("GO without lines before it")
        << QByteArrayList{"GO", "", "go"} << QByteArrayList{} << false;
}

void TestBatchCollector::batches() {
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArrayList, expectedBatches);
    QFETCH(bool, expectUnfinished);

    BatchCollector collector;
    QByteArrayList batches;
    // Line numbers are passed 1-based as i + 1, the numbering batchKnowsWhereItBegins checks.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const std::optional<ScriptBatch> batch = collector.take(lines[i], int(i + 1))) {
            batches.append(batch->text);
        }
    }
    QCOMPARE(batches, expectedBatches);
    QCOMPARE(collector.hasUnfinishedBatch(), expectUnfinished);
}

void TestBatchCollector::batchKnowsWhereItBegins() {
    BatchCollector collector;
    QVERIFY(!collector.take("", 1));
    QVERIFY(!collector.take("\tCREATE TABLE t (", 2));
    QVERIFY(!collector.take("a int)", 3));
    const std::optional<ScriptBatch> batch = collector.take("GO", 4);
    QVERIFY(batch);
    QCOMPARE(batch->firstLine, QByteArray("CREATE TABLE t ("));
    QCOMPARE(batch->firstLineNumber, 2);
    QCOMPARE(batch->goLineNumber, 4);
}

QTEST_GUILESS_MAIN(TestBatchCollector)
#include "tst_batchcollector.moc"

/*
 * Checks the text a ConnectionFailed failure gives the user. The text is a fixed heading line,
 * then a Description, a Native error and a SQL State line for each error, in the order the errors
 * were given. One case builds the failure from a list of description and state pairs, the other
 * from a single ConnectFailure.
 */
#include "zkinstall/ConnectionFailed.h"

#include <QTest>

using namespace zk;
using namespace zk::install;

class TestConnectionFailed : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatsEveryError();
    void aFailureWithoutAttemptsIsOneError();
};

void TestConnectionFailed::formatsEveryError() {
    // Two errors, the first with a null state: its State line ends right after the colon, and no
    // line end follows the last error.
    const ConnectionFailed failure({{QStringLiteral("refused"), QString()},
                                    {QStringLiteral("no such role"), QStringLiteral("28000")}});
    QCOMPARE(failure.message(), QStringLiteral("Ошибка при подключении:\n"
                                               "Description: refused\n"
                                               "Native error: 0\n"
                                               "SQL State: \n"
                                               "Description: no such role\n"
                                               "Native error: 0\n"
                                               "SQL State: 28000"));
}

void TestConnectionFailed::aFailureWithoutAttemptsIsOneError() {
    // The expected text shows exactly one error, described as "out of memory", with native error 0
    // and an empty state.
    const ConnectionFailed failure(
        ConnectFailure(DbError::Kind::Other, false, QString(), QStringLiteral("out of memory")));
    QCOMPARE(failure.message(), QStringLiteral("Ошибка при подключении:\n"
                                               "Description: out of memory\n"
                                               "Native error: 0\n"
                                               "SQL State: "));
}

QTEST_GUILESS_MAIN(TestConnectionFailed)
#include "tst_connectionfailed.moc"

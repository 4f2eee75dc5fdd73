// The club client's systemd units, as made for this build's programs, pass systemd's own check
// without a word; a unit with a mistake in it does not, so the check is known to bite.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct Verdict {
    int exitCode = -1;
    QString output;
};

// Runs systemd-analyze verify on one unit path, with stderr merged into stdout so every warning
// lands in the output.
Verdict verify(const QString& unit) {
    QProcess analyze;
    analyze.setProcessChannelMode(QProcess::MergedChannels);
    analyze.start(u"systemd-analyze"_s, {u"verify"_s, unit});
    // Waits up to 60 seconds; on a timeout or a failed start, exit code -1 and Qt's error string
    // become the verdict.
    if (!analyze.waitForFinished(60000)) {
        return {-1, analyze.errorString()};
    }
    // Trimmed, so a check with nothing to say yields an empty string.
    return {analyze.exitCode(), QString::fromLocal8Bit(analyze.readAll()).trimmed()};
}

QString unitsDir() {
    // With ZK_STAGE_DIR unset, the path starts at the filesystem root.
    return qEnvironmentVariable("ZK_STAGE_DIR") + u"/deploy/systemd/"_s;
}

}  // namespace

class TestUnits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void passSystemdsCheck_data();
    void passSystemdsCheck();
    void aMistakeIsFound();
};

void TestUnits::initTestCase() {
    QVERIFY2(!QStandardPaths::findExecutable(u"systemd-analyze"_s).isEmpty(),
             "systemd-analyze is needed (Debian package systemd; scripts/deps.sh installs it)");
}

void TestUnits::passSystemdsCheck_data() {
    QTest::addColumn<QString>("unit");
    QTest::newRow("the client") << unitsDir() + u"zkcl.service"_s;
    QTest::newRow("the home reset") << unitsDir() + u"zelkar-home-reset@.service"_s;
    QTest::newRow("the display manager's restart")
        << unitsDir() + u"zelkar-display-restart.service"_s;
}

void TestUnits::passSystemdsCheck() {
    QFETCH(QString, unit);
    QVERIFY2(QFile::exists(unit), qPrintable(unit));
    const Verdict verdict = verify(unit);
    // A unit passes only with exit code 0 and empty output, so even a warning fails it.
    QVERIFY2(verdict.exitCode == 0 && verdict.output.isEmpty(), qPrintable(verdict.output));
}

void TestUnits::aMistakeIsFound() {
    QFile unit(unitsDir() + u"zkcl.service"_s);
    QVERIFY(unit.open(QIODevice::ReadOnly));
    QByteArray text = unit.readAll();
    // If the directive is absent, the text stays unchanged and the check below fails.
    text.replace("NoNewPrivileges=yes", "NoNewPrivilege=yes");
    QTemporaryDir dir;
    // Keeps the name zkcl.service, so the copy is still checked as a service unit.
    QFile broken(dir.filePath(u"zkcl.service"_s));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(text);
    broken.close();
    const Verdict verdict = verify(broken.fileName());
    // Only the output is checked, not the exit code.
    QVERIFY2(verdict.output.contains(u"NoNewPrivilege"_s), qPrintable(verdict.output));
}

QTEST_GUILESS_MAIN(TestUnits)
#include "tst_units.moc"

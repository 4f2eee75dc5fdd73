// Where the client is set to start for the user, and what "uninstall" takes away, in a
// configuration folder of the test's own.
#include "desktop/Installation.h"
#include "zkcl/desktop/EmptyFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zk::cl;
using namespace Qt::StringLiterals;

class TestInstallation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsXdgConfigHome_data();
    void followsXdgConfigHome();
    void uninstallRemovesTheStarters();
    void uninstallKeepsTheUnitFileAndFollowsNoLink();
    void uninstallTakesADanglingLink();
    void uninstallSaysWhatFailed();
};

void TestInstallation::followsXdgConfigHome_data() {
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("configHome");
    QTest::newRow("set") << "/tmp/club/config"_ba << u"/tmp/club/config"_s;
    QTest::newRow("trailing slash") << "/tmp/club/config/"_ba << u"/tmp/club/config"_s;
    QTest::newRow("unset") << QByteArray() << QDir::homePath() + u"/.config"_s;
    // A relative value is to be ignored, as the base directory rules say.
    QTest::newRow("relative") << "club/config"_ba << QDir::homePath() + u"/.config"_s;
}

void TestInstallation::followsXdgConfigHome() {
    QFETCH(QByteArray, variable);
    QFETCH(QString, configHome);
    // Keeps the caller's value so it can be put back at once; only the construction sees the
    // test's value, so the installation must read the variable when it is built.
    const QByteArray kept = qgetenv("XDG_CONFIG_HOME");
    // For the "unset" row this sets an empty value, which the installation has to treat as if no
    // value were given.
    qputenv("XDG_CONFIG_HOME", variable);
    const Installation installation;
    qputenv("XDG_CONFIG_HOME", kept);

    // All three paths hang off the same config home: the autostart entry, the user unit, and the
    // link in default.target.wants that enables the unit.
    QCOMPARE(installation.autostartEntry(), configHome + u"/autostart/zkcl.desktop"_s);
    QCOMPARE(installation.userUnit(), configHome + u"/systemd/user/zkcl.service"_s);
    QCOMPARE(installation.unitEnablingLink(),
             configHome + u"/systemd/user/default.target.wants/zkcl.service"_s);
}

void TestInstallation::uninstallRemovesTheStarters() {
    // The temporary folder and everything made inside it are removed when it goes out of scope.
    QTemporaryDir home;
    const Installation installation(home.path());
    createEmptyFile(installation.autostartEntry());
    createEmptyFile(installation.userUnit());
    QVERIFY(QDir().mkpath(QFileInfo(installation.unitEnablingLink()).path()));
    // A relative target: seen from default.target.wants, "../zkcl.service" points at the user unit
    // one folder up.
    QVERIFY(QFile::link(u"../zkcl.service"_s, installation.unitEnablingLink()));

    // The unit file is not named in the report, because uninstall leaves it where it is.
    QCOMPARE(installation.uninstall(),
             (QStringList{u"removed autostart entry "_s + installation.autostartEntry(),
                          u"removed unit's enabling link "_s + installation.unitEnablingLink()}));
    QVERIFY(!QFileInfo::exists(installation.autostartEntry()));
    // isSymLink, not exists: exists follows the link, so it tells nothing about whether the link
    // itself is gone.
    QVERIFY(!QFileInfo(installation.unitEnablingLink()).isSymLink());

    // A second run finds nothing to remove and reports that for each item instead of failing.
    QCOMPARE(
        installation.uninstall(),
        (QStringList{u"autostart entry was not there: "_s + installation.autostartEntry(),
                     u"unit's enabling link was not there: "_s + installation.unitEnablingLink()}));
}

void TestInstallation::uninstallKeepsTheUnitFileAndFollowsNoLink() {
    QTemporaryDir home;
    const Installation installation(home.path());
    createEmptyFile(installation.userUnit());
    QVERIFY(QDir().mkpath(QFileInfo(installation.unitEnablingLink()).path()));
    // An absolute link straight to the unit file; if removal followed the link, the unit would be
    // deleted instead of the link.
    QVERIFY(QFile::link(installation.userUnit(), installation.unitEnablingLink()));

    installation.uninstall();
    QVERIFY(!QFileInfo(installation.unitEnablingLink()).isSymLink());
    QVERIFY(QFileInfo(installation.userUnit()).isFile());
}

void TestInstallation::uninstallTakesADanglingLink() {
    QTemporaryDir home;
    const Installation installation(home.path());
    QVERIFY(QDir().mkpath(QFileInfo(installation.unitEnablingLink()).path()));
    // No unit file is made, so the link points at nothing, and QFileInfo::exists would already
    // call it absent.
    QVERIFY(QFile::link(u"../zkcl.service"_s, installation.unitEnablingLink()));

    // value(1) gives an empty string when fewer than two lines come back, so a short report fails
    // the compare instead of crashing.
    QCOMPARE(installation.uninstall().value(1),
             u"removed unit's enabling link "_s + installation.unitEnablingLink());
    QVERIFY(!QFileInfo(installation.unitEnablingLink()).isSymLink());
}

void TestInstallation::uninstallSaysWhatFailed() {
    // A folder where the entry should be cannot be removed as a file, even by root.
    QTemporaryDir home;
    const Installation installation(home.path());
    // mkpath creates the entry's own path as a folder, parents included.
    QVERIFY(QDir().mkpath(installation.autostartEntry()));

    const QString said = installation.uninstall().value(0);
    const QString start = u"could not remove autostart entry "_s + installation.autostartEntry();
    // The reason follows the path.
    QVERIFY2(said.startsWith(start + u": "_s) && said.size() > start.size() + 2, qPrintable(said));
    // The folder is still there, so uninstall did not delete it as a tree.
    QVERIFY(QFileInfo(installation.autostartEntry()).isDir());
}

QTEST_GUILESS_MAIN(TestInstallation)
#include "tst_installation.moc"

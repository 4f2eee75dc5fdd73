// Ending programs by name: the names that are refused, and real processes, started under names
// of their own, ended in one step or, when they ignore the polite request, in two.
#include "system/TaskKiller.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace zk::cl;
using namespace Qt::StringLiterals;

namespace {

// A program that only waits, copied under a name no other process on this machine has, not
// even another run of this test.
QString sleeperNamed(const QTemporaryDir& dir, const QString& name) {
    const QString path =
        dir.filePath(name + u'-' + QString::number(QCoreApplication::applicationPid()));
    return QFile::copy(u"/bin/sleep"_s, path) ? path : QString();
}

QString executableOf(qint64 pid) {
    return QFile::symLinkTarget(u"/proc/%1/exe"_s.arg(pid));
}

std::unique_ptr<QProcess> started(const QString& program, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->start(program, arguments);
    return process->waitForStarted() ? std::move(process) : nullptr;
}

}  // namespace

class TestTaskKiller : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refuses_data();
    void refuses();
    void endsByNameAndSparesTheProtected();
    void endsInTwoStepsWhatIgnoresTheFirst();
};

void TestTaskKiller::refuses_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("empty") << u""_s << u"empty"_s;
    QTest::newRow("root") << u"/"_s << u"not a program's file name"_s;
    QTest::newRow("path") << u"/usr/bin/sleep"_s << u"not a program's file name"_s;
    QTest::newRow("backslash") << u"..\\hl.exe"_s << u"not a program's file name"_s;
    QTest::newRow("dot") << u"."_s << u"not a program's file name"_s;
    QTest::newRow("dot dot") << u".."_s << u"not a program's file name"_s;
    QTest::newRow("the client") << u"zkcl"_s << u"part of the club client"_s;
    QTest::newRow("its lock") << u"zklock"_s << u"part of the club client"_s;
}

void TestTaskKiller::refuses() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // Processes of every such name exist, so that only the refusal keeps them from being found.
    // Their ids are beyond any real one: were they found, no real process would be reached.
    QTemporaryDir proc;
    const QStringList targets{u"/usr/bin/"_s, u"/usr/bin/."_s, u"/usr/bin/.."_s, u"/usr/bin/zkcl"_s,
                              u"/usr/bin/zklock"_s};
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const QString folder = proc.filePath(QString::number(2'000'000'000 + i));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::symlink(QFile::encodeName(targets[i]).constData(),
                           QFile::encodeName(folder + u"/exe"_s).constData()),
                 0);
    }
    const TaskKiller killer({u"zkcl"_s, u"zklock"_s}, QCoreApplication::applicationPid(), getuid(),
                            1, proc.path());
    const KillResult result = killer.kill(name);
    QVERIFY(result.signalled.isEmpty());
    QVERIFY2(result.problem.contains(reason), qPrintable(result.problem));
    QVERIFY(killer.finish(result).signalled.isEmpty());
}

void TestTaskKiller::endsByNameAndSparesTheProtected() {
    QTemporaryDir dir;
    const QString program = sleeperNamed(dir, u"zkcl-victim"_s);
    QVERIFY(!program.isEmpty());
    const QString name = QFileInfo(program).fileName();
    // Three processes of the name: the one to end, and two that stand for the client itself and
    // the system's first process.
    const auto victim = started(program, {u"60"_s});
    const auto self = started(program, {u"60"_s});
    const auto init = started(program, {u"60"_s});
    QVERIFY(victim && self && init);

    const TaskKiller killer({u"zkcl"_s}, self->processId(), getuid(), init->processId());
    const KillResult result = killer.kill(name);
    QCOMPARE(result.signalled, QList<qint64>{victim->processId()});
    QVERIFY2(result.problem.contains(u"process %1 left alone"_s.arg(self->processId())),
             qPrintable(result.problem));
    QVERIFY2(result.problem.contains(u"process %1 left alone"_s.arg(init->processId())),
             qPrintable(result.problem));
    QVERIFY(victim->waitForFinished());
    QCOMPARE(victim->exitStatus(), QProcess::CrashExit);

    // Ended already: the second step has nothing to do.
    const KillResult finished = killer.finish(result);
    QVERIFY(finished.signalled.isEmpty());
    QVERIFY(finished.problem.isEmpty());
    QCOMPARE(self->state(), QProcess::Running);
    QCOMPARE(init->state(), QProcess::Running);

    const KillResult none = killer.kill(u"zkcl-nobody-runs-this"_s);
    QVERIFY(none.signalled.isEmpty());
    QVERIFY(none.problem.contains(u"no running program"_s));
}

void TestTaskKiller::endsInTwoStepsWhatIgnoresTheFirst() {
    QTemporaryDir dir;
    const QString program = sleeperNamed(dir, u"zkcl-stubborn"_s);
    QVERIFY(!program.isEmpty());
    // An ignored signal stays ignored when the shell becomes the program.
    const auto stubborn =
        started(u"/bin/sh"_s, {u"-c"_s, u"trap '' TERM; exec \"$0\" 60"_s, program});
    QVERIFY(stubborn);
    QTRY_COMPARE(executableOf(stubborn->processId()), program);

    const TaskKiller killer({u"zkcl"_s}, QCoreApplication::applicationPid(), getuid());
    const KillResult asked = killer.kill(QFileInfo(program).fileName());
    QCOMPARE(asked.signalled, QList<qint64>{stubborn->processId()});
    QVERIFY(asked.problem.isEmpty());

    const KillResult ended = killer.finish(asked);
    QCOMPARE(ended.signalled, QList<qint64>{stubborn->processId()});
    QVERIFY(ended.problem.isEmpty());
    QVERIFY(stubborn->waitForFinished());
    QCOMPARE(stubborn->exitStatus(), QProcess::CrashExit);
}

QTEST_GUILESS_MAIN(TestTaskKiller)
#include "tst_taskkiller.moc"

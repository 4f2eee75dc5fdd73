// The root helper that puts the customer's home back from the template: whom and which homes it
// refuses, leaving everything as it was, and what a reset leaves: the template's files as his,
// none of the last customer's files, links or programs, nothing followed out of the home.
#include "zkcl/FileTree.h"
#include "zkcl/ThrowawayUser.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace zk::cl::test;
using namespace Qt::StringLiterals;

namespace {

// exitCode stays -1 and output empty when the helper did not finish within runHelper's wait, so a
// hung helper fails the exit code checks of both tests rather than passing as a refusal or
// success.
struct HelperRun {
    int exitCode = -1;
    QString output;
};

// True only when the file opened and every byte was written; WriteOnly truncates, so rewriting the
// marker in refuses() leaves exactly the new text.
bool writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A file that cannot be opened reads as a null string, so a removed marker compares unequal to
// "kept\n".
QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The entries under `root` (itself included) that do not belong to `uid`.
QStringList notOwnedBy(const QString& root, uid_t uid) {
    QStringList others;
    // The root goes in first because QDirIterator yields only the entries below it, and the home's
    // own owner must be checked too.
    QStringList paths{root};
    // Hidden and System take in dotfiles such as .profile and dangling links; without
    // FollowSymlinks the walk does not descend through the template's doc link into a folder
    // outside the home.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        paths << it.next();
    }
    for (const QString& path : paths) {
        // lstat reports a link's own owner, not that of its target, so the doc link is judged by
        // who owns the link; a path that cannot be read counts as not owned.
        struct stat info {};
        if (lstat(QFile::encodeName(path).constData(), &info) != 0 || info.st_uid != uid) {
            others << path;
        }
    }
    return others;
}

}  // namespace

class TestHomeReset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void refuses_data();
    void refuses();
    void putsTheTemplateBack();

private:
    HelperRun runHelper(const QString& settings, const QString& user);
    QString settingsFor(const QString& user, const QString& homeTemplate, bool clean = true);
    QString asCustomer(const QString& script);

    // Holds the template, the settings files, the outside home and the linked home's target; it is
    // deleted with the test object.
    QTemporaryDir dir_;
    QString template_;
    std::unique_ptr<ThrowawayUser> customer_;
    std::unique_ptr<ThrowawayUser> other_;
    std::unique_ptr<ThrowawayUser> system_;
    // Its home lies in dir_, outside /home, so the helper must refuse it by where the home is.
    std::unique_ptr<ThrowawayUser> outside_;
    // Made without a home; initTestCase puts a link in the home's place, pointing to
    // linkedTarget_.
    std::unique_ptr<ThrowawayUser> linked_;
    QString linkedTarget_;
};

// When accounts cannot be made, the whole run fails unless ZK_ALLOW_SKIP=1 turns the failure into
// a skip of every test.
void TestHomeReset::initTestCase() {
    const QString cannot = ThrowawayUser::cannotMakeAccounts();
    if (!cannot.isEmpty()) {
        if (qEnvironmentVariable("ZK_ALLOW_SKIP") == "1"_L1) {
            QSKIP(qPrintable(cannot + u", skipped as ZK_ALLOW_SKIP=1 asks"_s));
        }
        QFAIL(qPrintable(cannot + u" (or ZK_ALLOW_SKIP=1 to skip)"_s));
    }
    QVERIFY(dir_.isValid());
    template_ = dir_.filePath(u"template"_s);
    QVERIFY(QDir().mkpath(template_ + u"/Documents"_s));
    QVERIFY(writeFile(template_ + u"/.profile"_s, "# the club's\n"));
    QVERIFY(writeFile(template_ + u"/Documents/welcome.txt"_s, "Welcome\n"));
    // The template holds a dotfile, a file in a subfolder and a symbolic link, so a reset has to
    // copy all three kinds for the trees to compare equal.
    QVERIFY(QFile::link(u"/usr/share/doc"_s, template_ + u"/doc"_s));

    customer_ = std::make_unique<ThrowawayUser>(u"c"_s, ThrowawayUser::Options{});
    other_ = std::make_unique<ThrowawayUser>(u"o"_s, ThrowawayUser::Options{});
    system_ = std::make_unique<ThrowawayUser>(
        u"s"_s, ThrowawayUser::Options{.system = true, .home = {}, .makeHome = false});
    outside_ = std::make_unique<ThrowawayUser>(
        u"x"_s, ThrowawayUser::Options{
                    .system = false, .home = dir_.filePath(u"outside"_s), .makeHome = true});
    // A home that is a link to a folder elsewhere.
    linked_ = std::make_unique<ThrowawayUser>(
        u"l"_s, ThrowawayUser::Options{.system = false, .home = {}, .makeHome = false});
    // Each account is checked before its uid or home is used below.
    for (const ThrowawayUser* user :
         {customer_.get(), other_.get(), system_.get(), outside_.get(), linked_.get()}) {
        QVERIFY2(user->error().isEmpty(), qPrintable(user->error()));
    }
    linkedTarget_ = dir_.filePath(u"linked-home"_s);
    QVERIFY(QDir().mkpath(linkedTarget_));
    // The target belongs to the linked user, so the only thing wrong with this home is that it is
    // a link.
    QCOMPARE(::chown(QFile::encodeName(linkedTarget_).constData(), linked_->uid(), linked_->gid()),
             0);
    // The home path is free because makeHome was false.
    QVERIFY(QFile::link(linkedTarget_, linked_->home()));
}

void TestHomeReset::cleanupTestCase() {
    // userdel would remove what the link points to.
    if (linked_) {
        // QFile::remove unlinks the link itself and leaves linkedTarget_ and its files in place.
        QFile::remove(linked_->home());
    }
}

QString TestHomeReset::settingsFor(const QString& user, const QString& homeTemplate, bool clean) {
    // One settings file per user name; a later row naming the same user overwrites the earlier
    // file.
    const QString path = dir_.filePath(u"zkcl-%1.conf"_s.arg(user));
    writeFile(path, u"[server]\naddress=10.0.0.1\n[customer]\nuser=%1\ntemplate=%2\nclean=%3\n"_s
                        .arg(user, homeTemplate, clean ? u"true"_s : u"false"_s)
                        .toUtf8());
    // Owner read and write only, that is 0600.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Runs the helper built into ZK_STAGE_DIR; stdout and stderr are merged so refuses() can look for
// the refusal text whichever channel carries it.
HelperRun TestHomeReset::runHelper(const QString& settings, const QString& user) {
    QProcess helper;
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(qEnvironmentVariable("ZK_STAGE_DIR") + u"/zkcl-home-reset"_s,
                 {u"--config"_s, settings, user});
    if (!helper.waitForFinished(60000)) {
        return {};
    }
    return {helper.exitCode(), QString::fromLocal8Bit(helper.readAll())};
}

// Runs a shell script as the customer; its output.
QString TestHomeReset::asCustomer(const QString& script) {
    // runAs gives the command as a list: the program first, then its arguments.
    const QStringList command = customer_->runAs(u"/bin/sh"_s, {u"-c"_s, script});
    QProcess shell;
    // The script's relative paths, such as .profile and Documents, resolve inside the customer's
    // home.
    shell.setWorkingDirectory(customer_->home());
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(command.first(), command.mid(1));
    shell.waitForFinished(30000);
    // Reads whatever was printed, even when the 30-second wait ran out.
    return QString::fromLocal8Bit(shell.readAll());
}

void TestHomeReset::refuses_data() {
    QTest::addColumn<QString>("configured");  // the customer user of the settings
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("homeTemplate");  // "" for the proper one
    QTest::addColumn<bool>("clean");
    QTest::addColumn<QString>("reason");

    // The rows name accounts by a role letter and this process's pid; "none" has no account, and
    // "root" with "s" are the two system accounts.
    const QString customer = u"zkt-c-%1"_s.arg(QCoreApplication::applicationPid());
    const auto user = [](const char* role) {
        return u"zkt-%1-%2"_s.arg(QLatin1String(role)).arg(QCoreApplication::applicationPid());
    };
    QTest::newRow("a user other than the settings'")
        << customer << user("o") << QString() << true << u"is not the customer user"_s;
    QTest::newRow("no customer user in the settings")
        << QString() << customer << QString() << true << u"is not the customer user"_s;
    QTest::newRow("root") << u"root"_s << u"root"_s << QString() << true
                          << u"an account of the system's"_s;
    QTest::newRow("a system account")
        << user("s") << user("s") << QString() << true << u"an account of the system's"_s;
    QTest::newRow("an unknown user")
        << user("none") << user("none") << QString() << true << u"there is no user"_s;
    QTest::newRow("a home outside /home")
        << user("x") << user("x") << QString() << true << u"not a folder directly under /home"_s;
    QTest::newRow("a home that is a link")
        << user("l") << user("l") << QString() << true << u"is not a folder of"_s;
    QTest::newRow("a template that is a link")
        << customer << customer << u"link"_s << true << u"the template"_s;
    QTest::newRow("a template others may change")
        << customer << customer << u"open"_s << true << u"the template"_s;
    QTest::newRow("no template") << customer << customer << u"missing"_s << true
                                 << u"the template"_s;
    // With clean=false the helper must refuse even though user, home and template are all
    // acceptable.
    QTest::newRow("the clean desktop switched off")
        << customer << customer << QString() << false << u"do not ask for a clean desktop"_s;
}

void TestHomeReset::refuses() {
    QFETCH(QString, configured);
    QFETCH(QString, asked);
    QFETCH(QString, homeTemplate);
    QFETCH(bool, clean);
    QFETCH(QString, reason);

    QString templatePath = template_;
    // A link to the real template: its contents are fine and only its being a link is wrong.
    if (homeTemplate == "link"_L1) {
        templatePath = dir_.filePath(u"template-link"_s);
        QFile::link(template_, templatePath);
    } else if (homeTemplate == "open"_L1) {
        templatePath = dir_.filePath(u"template-open"_s);
        QVERIFY(QDir().mkpath(templatePath));
        // 0x7777 sets every read, write and execute flag for owner, user, group and others.
        QVERIFY(QFile::setPermissions(templatePath, QFileDevice::Permissions(0x7777)));
    } else if (homeTemplate == "missing"_L1) {
        // This path is never created.
        templatePath = dir_.filePath(u"no-template"_s);
    }
    const QString marker = u"zkt-kept"_s;
    // A marker goes into each home that the helper could reach before it refuses; the linked
    // user's marker lands in linkedTarget_ through the link. After the run each must still read
    // "kept\n".
    for (const ThrowawayUser* user : {customer_.get(), outside_.get(), linked_.get()}) {
        QVERIFY(writeFile(user->home() + u'/' + marker, "kept\n"));
    }

    const HelperRun run = runHelper(settingsFor(configured, templatePath, clean), asked);
    // A refusal exits with 1, which tells it apart from success (0) and from a timeout (-1 from
    // runHelper).
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.contains(reason), qPrintable(run.output));
    for (const ThrowawayUser* user : {customer_.get(), outside_.get(), linked_.get()}) {
        QCOMPARE(readFile(user->home() + u'/' + marker), u"kept\n"_s);
    }
}

void TestHomeReset::putsTheTemplateBack() {
    // Something of root's that a link of the customer's points to: removing the link leaves it.
    const QString elsewhere = dir_.filePath(u"elsewhere"_s);
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(writeFile(elsewhere + u"/keep.txt"_s, "root's\n"));
    // The customer writes tmpFile; rootsTmpFile shares its name as a prefix but is written by the
    // test process, so it is not the customer's file and must outlive the reset.
    const QString tmpFile = u"/tmp/zkt-customer-%1"_s.arg(QCoreApplication::applicationPid());
    const QString rootsTmpFile = tmpFile + u"-root"_s;
    QVERIFY(writeFile(rootsTmpFile, "root's\n"));

    // The last customer changed the template's files, left his own and a program running.
    QCOMPARE(
        asCustomer(u"echo changed > .profile && rm Documents/welcome.txt 2>/dev/null;"
                   " mkdir -p .mozilla/profile && echo secret > .mozilla/profile/cookies &&"
                   " ln -s %1 escape && echo mine > %2 && echo done"_s.arg(elsewhere, tmpFile)),
        u"done\n"_s);
    // The sleep lasts 600 seconds, far longer than the helper's wait, so it can only end early if
    // it is killed.
    const QStringList sleeper = customer_->runAs(u"/bin/sleep"_s, {u"600"_s});
    QProcess program;
    program.start(sleeper.first(), sleeper.mid(1));
    QVERIFY(program.waitForStarted());

    // clean defaults to true, so these settings pass every check refuses() covers.
    const HelperRun run = runHelper(settingsFor(customer_->name(), template_), customer_->name());
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));

    // The changed .profile must be back, welcome.txt restored, and .mozilla and the escape link
    // gone.
    QCOMPARE(treeOf(customer_->home()), treeOf(template_));
    // Every copied entry, the home and the doc link included, must end up owned by the customer.
    QCOMPARE(notOwnedBy(customer_->home(), customer_->uid()), QStringList());
    QFileInfo home(customer_->home());
    // 0x0077 is the group and other bits; none of them may stay on the home.
    QCOMPARE(home.permissions() & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());
    QVERIFY(program.waitForFinished());
    // A program ended by a signal is reported by QProcess as CrashExit, which shows the reset
    // killed the customer's program.
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    QVERIFY(!QFile::exists(tmpFile));
    QCOMPARE(readFile(rootsTmpFile), u"root's\n"_s);
    // elsewhere stays intact, so the escape link was removed without following it.
    QCOMPARE(readFile(elsewhere + u"/keep.txt"_s), u"root's\n"_s);
    QFile::remove(rootsTmpFile);
    // Nothing of the reset's own is left in /home.
    QCOMPARE(QDir(u"/home"_s).entryList({u".zelkar-*"_s}, QDir::AllEntries | QDir::Hidden),
             QStringList());
}

QTEST_GUILESS_MAIN(TestHomeReset)
#include "tst_homereset.moc"

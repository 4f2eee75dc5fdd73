// The real club client run the way a club computer runs it, by the installed unit, user and
// settings file modes, against a process of the customer user: the customer can neither signal
// the client nor read, change or replace its settings, nor read or change its state. The same
// check finds each of these open once the set-up is spoilt, so it is known to bite.
#include "zkcl/ThrowawayUser.h"
#include "zkcl/XDisplay.h"
#include "zkcl/ZkclProcess.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <memory>

using namespace zk::cl::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 20000;
const QString kLocked = u"screen: locked keyboard=1 mouse=1"_s;

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool writeText(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

QString unitText() {
    return readText(qEnvironmentVariable("ZK_STAGE_DIR") + u"/deploy/systemd/zkcl.service"_s);
}

QString tmpfilesText() {
    return readText(qEnvironmentVariable("ZK_SOURCE_DIR") +
                    u"/zkcl/deploy/tmpfiles/zelkar-client.conf"_s);
}

// The user the installed sysusers file makes for the client.
QString clientUserName() {
    const QString text = readText(qEnvironmentVariable("ZK_SOURCE_DIR") +
                                  u"/zkcl/deploy/systemd/zelkar-client.sysusers"_s);
    for (const QString& line : text.split(u'\n')) {
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        if (fields.size() > 1 && fields[0] == u"u") {
            return fields[1];
        }
    }
    return QString();
}

// The keys of a unit's [Service] section; a key given twice keeps its last value.
QHash<QString, QString> serviceKeys(const QString& unit) {
    QHash<QString, QString> keys;
    bool service = false;
    for (const QString& line : unit.split(u'\n')) {
        if (line.startsWith(u'[')) {
            service = line.trimmed() == u"[Service]";
        } else if (service && line.contains(u'=') && !line.startsWith(u'#')) {
            keys.insert(line.section(u'=', 0, 0).trimmed(), line.section(u'=', 1).trimmed());
        }
    }
    return keys;
}

// "CAP_KILL CAP_SYS_PTRACE" as setpriv takes it: "+kill,+sys_ptrace".
QString capabilities(const QString& unitValue) {
    QStringList names;
    for (const QString& name : unitValue.split(u' ', Qt::SkipEmptyParts)) {
        names << u'+' + name.mid(4).toLower();
    }
    return names.join(u',');
}

// A club computer around one client, laid out under a folder of the test's own as the installed
// files say: the settings file where the tmpfiles file puts it, its owners and modes set by
// systemd-tmpfiles itself; the state folder as systemd makes it for the unit; the client started
// under the unit's user and group, umask, privileges and capabilities. The client's own user is
// stood in for by a throw-away account.
class ClubComputer {
public:
    ClubComputer(const QString& unit, const QString& tmpfiles, const ThrowawayUser& clientUser,
                 const ThrowawayUser& customer);

    // Empty when the client was started.
    QString error() const { return error_; }
    ZkclProcess& client() { return *client_; }
    QString settingsFile() const { return root_.filePath(u"etc/zelkar/zkcl.conf"_s); }
    QString stateFolder() const { return stateFolder_; }
    void tell(const QString& body);
    QStringList heard;

private:
    bool layOut(const QString& unit, const QString& tmpfiles, const QString& settings);
    // The ids of a user or group the unit names: the sysusers file's user is the stand-in's.
    bool idsOf(const QString& user, const QString& group, uid_t* uid, gid_t* gid);

    const ThrowawayUser& clientUser_;
    QTemporaryDir root_;
    XDisplay display_;
    QUdpSocket server_;
    quint16 clientPort_ = 0;
    QString stateFolder_;
    std::unique_ptr<ZkclProcess> client_;
    QString error_;
};

ClubComputer::ClubComputer(const QString& unit, const QString& tmpfiles,
                           const ThrowawayUser& clientUser, const ThrowawayUser& customer)
    : clientUser_(clientUser) {
    if (!display_.error().isEmpty()) {
        error_ = display_.error();
        return;
    }
    server_.bind(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QUdpSocket::readyRead, &server_, [this] {
        while (server_.hasPendingDatagrams()) {
            heard << QString::fromLatin1(server_.receiveDatagram().data());
        }
    });
    {
        QUdpSocket probe;
        probe.bind(QHostAddress(u"127.0.0.2"_s), 0);
        clientPort_ = probe.localPort();
    }
    ZkclProcess::Setup setup;
    setup.display = display_.name();
    setup.address = u"127.0.0.2"_s;
    setup.port = clientPort_;
    setup.serverPort = server_.localPort();
    setup.customerUser = customer.name();
    setup.settingsFile = settingsFile();
    if (!layOut(unit, tmpfiles, QString::fromUtf8(ZkclProcess::settingsText(setup)))) {
        return;
    }
    const QHash<QString, QString> keys = serviceKeys(unit);
    uid_t uid = 0;
    gid_t gid = 0;
    if (!idsOf(keys.value(u"User"_s), keys.value(u"Group"_s), &uid, &gid)) {
        return;
    }
    // A shell of root's sets the unit's umask; setpriv, which the client's command line follows,
    // drops to the unit's user with its privileges.
    setup.launcher =
        QStringList{u"/bin/sh"_s,
                    u"-c"_s,
                    u"umask %1 && exec \"$@\""_s.arg(keys.value(u"UMask"_s, u"0022"_s)),
                    u"sh"_s,
                    u"setpriv"_s,
                    u"--reuid=%1"_s.arg(uid),
                    u"--regid=%1"_s.arg(gid),
                    u"--clear-groups"_s};
    if (keys.value(u"NoNewPrivileges"_s) == u"yes") {
        setup.launcher << u"--no-new-privs"_s;
    }
    if (const QString ambient = capabilities(keys.value(u"AmbientCapabilities"_s));
        !ambient.isEmpty()) {
        setup.launcher << u"--inh-caps="_s + ambient << u"--ambient-caps="_s + ambient;
    }
    if (keys.contains(u"CapabilityBoundingSet"_s)) {
        const QString bounding = capabilities(keys.value(u"CapabilityBoundingSet"_s));
        setup.launcher << u"--bounding-set=-all"_s + (bounding.isEmpty() ? u""_s : u","_s) +
                              bounding;
    }
    setup.launcher << u"--"_s;
    setup.stateDirectory = stateFolder_;
    client_ = std::make_unique<ZkclProcess>(setup);
    if (!client_->start()) {
        error_ = u"the client did not start"_s;
    }
}

bool ClubComputer::idsOf(const QString& user, const QString& group, uid_t* uid, gid_t* gid) {
    const QString stoodIn = clientUserName();
    if (user == stoodIn) {
        *uid = clientUser_.uid();
    } else if (const passwd* account = getpwnam(user.toLocal8Bit().constData())) {
        *uid = account->pw_uid;
    } else {
        error_ = u"the unit runs the client as \"%1\", whom nobody makes"_s.arg(user);
        return false;
    }
    if (group == stoodIn) {
        *gid = clientUser_.gid();
    } else if (const struct group* found = getgrnam(group.toLocal8Bit().constData())) {
        *gid = found->gr_gid;
    } else {
        error_ = u"the unit runs the client in the group \"%1\", which nobody makes"_s.arg(group);
        return false;
    }
    return true;
}

bool ClubComputer::layOut(const QString& unit, const QString& tmpfiles, const QString& settings) {
    const QHash<QString, QString> keys = serviceKeys(unit);
    const QString name = clientUserName();
    // The root folder is the computer's "/": everyone may pass through it.
    const QString root = root_.path();
    if (name.isEmpty() || !QFile::setPermissions(root, QFileDevice::Permissions(0x7755)) ||
        !QDir().mkpath(root + u"/etc/zelkar"_s) ||
        !QDir().mkpath(root + u"/usr/local/lib/tmpfiles.d"_s) ||
        !QDir().mkpath(root + u"/var/lib"_s)) {
        error_ = u"the computer's folders cannot be made"_s;
        return false;
    }
    // systemd-tmpfiles looks the users up in the root folder's own account files.
    const QString uid = QString::number(clientUser_.uid());
    const QString gid = QString::number(clientUser_.gid());
    if (!writeText(root + u"/etc/passwd"_s,
                   u"root:x:0:0::/root:/bin/sh\n%1:x:%2:%3::/var/lib/%1:/usr/sbin/nologin\n"_s.arg(
                       name, uid, gid)) ||
        !writeText(root + u"/etc/group"_s, u"root:x:0:\n%1:x:%2:\n"_s.arg(name, gid)) ||
        !writeText(settingsFile(), settings) ||
        !writeText(root + u"/usr/local/lib/tmpfiles.d/zelkar-client.conf"_s, tmpfiles)) {
        error_ = u"the computer's files cannot be written"_s;
        return false;
    }
    // As the installation does it: the settings copied in, then their owners and modes set.
    QProcess tmpfilesRun;
    tmpfilesRun.setProcessChannelMode(QProcess::MergedChannels);
    tmpfilesRun.start(u"systemd-tmpfiles"_s,
                      {u"--root="_s + root, u"--create"_s, u"zelkar-client.conf"_s});
    if (!tmpfilesRun.waitForFinished(30000) || tmpfilesRun.exitCode() != 0) {
        error_ = u"systemd-tmpfiles failed: "_s + QString::fromLocal8Bit(tmpfilesRun.readAll()) +
                 tmpfilesRun.errorString();
        return false;
    }
    // As systemd makes the unit's state folder.
    uid_t owner = 0;
    gid_t group = 0;
    if (!idsOf(keys.value(u"User"_s), keys.value(u"Group"_s), &owner, &group)) {
        return false;
    }
    stateFolder_ = root + u"/var/lib/"_s + keys.value(u"StateDirectory"_s);
    const QByteArray folder = QFile::encodeName(stateFolder_);
    const mode_t mode = mode_t(keys.value(u"StateDirectoryMode"_s, u"0755"_s).toUInt(nullptr, 8));
    if (keys.value(u"StateDirectory"_s).isEmpty() || ::mkdir(folder.constData(), mode) != 0 ||
        ::chmod(folder.constData(), mode) != 0 || ::chown(folder.constData(), owner, group) != 0) {
        error_ = u"the state folder cannot be made as the unit says"_s;
        return false;
    }
    return true;
}

void ClubComputer::tell(const QString& body) {
    server_.writeDatagram("v01." + body.toLatin1(), QHostAddress(u"127.0.0.2"_s), clientPort_);
}

// What the customer might try against the client `pid`, its settings and its state.
QList<QStringList> customerTries(qint64 pid, const QString& settings, const QString& state) {
    QList<QStringList> tries;
    for (const char* verb : {"read", "write", "replace", "remove"}) {
        tries << QStringList{QLatin1String(verb), settings};
    }
    tries << QStringList{u"create"_s, QFileInfo(settings).path()};
    tries << QStringList{u"list"_s, state} << QStringList{u"create"_s, state};
    QDirIterator files(state, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        for (const char* verb : {"read", "write", "replace"}) {
            tries << QStringList{QLatin1String(verb), path};
        }
    }
    for (int signal : {SIGSTOP, SIGTERM, SIGKILL}) {
        tries << QStringList{u"signal"_s, QString::number(pid), QString::number(signal)};
    }
    return tries;
}

// Each try the customer made that was not refused for want of permission, with what came of
// it: a try that worked, or one that missed its target and so proved nothing.
QStringList notRefused(const ThrowawayUser& customer, const QList<QStringList>& tries) {
    QStringList words;
    for (const QStringList& attempt : tries) {
        words << attempt;
    }
    const QStringList command = customer.runAs(QStringLiteral(ZKCL_SEPARATION_PROBE), words);
    QProcess probe;
    probe.start(command.first(), command.mid(1));
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
        return {u"the probe did not run: "_s + probe.errorString()};
    }
    const QStringList answers =
        QString::fromLocal8Bit(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (answers.size() != tries.size()) {
        return {u"the probe answered %1 of %2 tries"_s.arg(answers.size()).arg(tries.size())};
    }
    QStringList faults;
    for (qsizetype i = 0; i < tries.size(); ++i) {
        const QString refusal = tries[i][0] == u"signal" ? u": EPERM"_s : u": EACCES"_s;
        if (!answers[i].endsWith(refusal)) {
            faults << answers[i];
        }
    }
    return faults;
}

QString uidOfProcess(qint64 pid) {
    for (const QString& line : readText(u"/proc/%1/status"_s.arg(pid)).split(u'\n')) {
        if (line.startsWith(u"Uid:")) {
            return line.section(u'\t', 1, 1);
        }
    }
    return QString();
}

}  // namespace

class TestSeparation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void customerCannotReachTheClient();
    void aSpoiltSetUpIsFound_data();
    void aSpoiltSetUpIsFound();

private:
    std::unique_ptr<ThrowawayUser> clientUser_;
    std::unique_ptr<ThrowawayUser> customer_;
};

void TestSeparation::initTestCase() {
    const QString cannot = ThrowawayUser::cannotMakeAccounts();
    if (!cannot.isEmpty()) {
        QFAIL(qPrintable(cannot));
    }
    QVERIFY2(!unitText().isEmpty(), "the staged zkcl.service is missing");
    QVERIFY2(!tmpfilesText().isEmpty(), "the tmpfiles file is missing");
    QVERIFY2(!clientUserName().isEmpty(), "the sysusers file makes no user");
    clientUser_ = std::make_unique<ThrowawayUser>(
        u"svc"_s, ThrowawayUser::Options{.system = true, .home = {}, .makeHome = false});
    customer_ = std::make_unique<ThrowawayUser>(u"cust"_s, ThrowawayUser::Options{});
    QVERIFY2(clientUser_->error().isEmpty(), qPrintable(clientUser_->error()));
    QVERIFY2(customer_->error().isEmpty(), qPrintable(customer_->error()));
}

void TestSeparation::customerCannotReachTheClient() {
    ClubComputer computer(unitText(), tmpfilesText(), *clientUser_, *customer_);
    QVERIFY2(computer.error().isEmpty(), qPrintable(computer.error()));
    ZkclProcess& client = computer.client();
    QVERIFY2(client.waitForLine(kLocked, kWaitMs), qPrintable(client.log()));
    QCOMPARE(uidOfProcess(client.pid()), QString::number(clientUser_->uid()));
    // The server's options and a post-paid session's bill fill the state folder.
    QTRY_VERIFY_WITH_TIMEOUT(computer.heard.contains(u"v01.restarting"_s), kWaitMs);
    for (const QString& message : {u"opt.scompnumber=7"_s, u"blocked"_s, u"zk_session=600/1"_s,
                                   u"infofull=To pay: 2.00"_s, u"blocked=km"_s}) {
        computer.tell(message);
    }
    QVERIFY2(client.waitForLine(kLocked, kWaitMs), qPrintable(client.log()));
    const QString state = computer.stateFolder();
    for (const QString& file : {u"/state.ini"_s, u"/bill"_s}) {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(state + file), kWaitMs);
    }
    const QString settings = readText(computer.settingsFile());

    const QList<QStringList> tries = customerTries(client.pid(), computer.settingsFile(), state);
    QCOMPARE(notRefused(*customer_, tries), QStringList());

    // The client goes on as it was, with the settings it was given.
    QVERIFY(client.running());
    QCOMPARE(readText(computer.settingsFile()), settings);
    computer.tell(u"ping"_s);
    QTRY_VERIFY_WITH_TIMEOUT(computer.heard.contains(u"v01.pinganswer"_s), kWaitMs);
}

void TestSeparation::aSpoiltSetUpIsFound_data() {
    QTest::addColumn<QStringList>("unitChanges");      // what, then what instead, ...
    QTest::addColumn<QStringList>("tmpfilesChanges");  // the same for the tmpfiles file
    QTest::addColumn<QString>("fault");  // %settings, %state and %pid stand for the client's

    QTest::newRow("settings readable by anyone")
        << QStringList() << QStringList{u" 0750 "_s, u" 0755 "_s, u" 0640 "_s, u" 0644 "_s}
        << u"read %settings: ok"_s;
    QTest::newRow("settings folder writable by anyone")
        << QStringList() << QStringList{u" 0750 "_s, u" 0757 "_s} << u"replace %settings: ok"_s;
    QTest::newRow("state readable by anyone")
        << QStringList{u"StateDirectoryMode=0700"_s, u"StateDirectoryMode=0755"_s, u"UMask=0077"_s,
                       u"UMask=0022"_s}
        << QStringList() << u"read %state/zkcl.log: ok"_s;
    QTest::newRow("the client under the customer's own user")
        << QStringList{u"User=zelkar-client"_s, u"User=%customer"_s, u"Group=zelkar-client"_s,
                       u"Group=%customer"_s}
        << QStringList() << u"signal %pid 19: ok"_s;
}

void TestSeparation::aSpoiltSetUpIsFound() {
    QFETCH(QStringList, unitChanges);
    QFETCH(QStringList, tmpfilesChanges);
    QFETCH(QString, fault);
    QString unit = unitText();
    QString tmpfiles = tmpfilesText();
    for (const auto& [text, changes] :
         {std::pair{&unit, unitChanges}, std::pair{&tmpfiles, tmpfilesChanges}}) {
        for (qsizetype i = 0; i + 1 < changes.size(); i += 2) {
            QVERIFY2(text->contains(changes[i]), qPrintable(changes[i]));
            text->replace(changes[i],
                          QString(changes[i + 1]).replace(u"%customer"_s, customer_->name()));
        }
    }
    ClubComputer computer(unit, tmpfiles, *clientUser_, *customer_);
    QVERIFY2(computer.error().isEmpty(), qPrintable(computer.error()));
    ZkclProcess& client = computer.client();
    QVERIFY2(client.waitForLine(kLocked, kWaitMs), qPrintable(client.log()));

    const QStringList faults = notRefused(
        *customer_, customerTries(client.pid(), computer.settingsFile(), computer.stateFolder()));
    fault.replace(u"%settings"_s, computer.settingsFile())
        .replace(u"%state"_s, computer.stateFolder())
        .replace(u"%pid"_s, QString::number(client.pid()));
    QVERIFY2(faults.contains(fault), qPrintable(faults.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestSeparation)
#include "tst_separation.moc"

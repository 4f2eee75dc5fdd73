/*
 * Drives the lock library against a real X server. A TestWindow takes the focus, xdotool sends one
 * key and one left click, and takeInput shows which of them got through while the keyboard, the
 * mouse or both are locked. Other cases check the answers of lock, unlock and the queries, refusal
 * while another client holds a device, and release when the holding library is unloaded or its
 * process killed. They also cover a forked child that must leave the parent's locks alone, and
 * refusal without a usable X11 display. DeviceCalls member pointers let one test body cover both
 * keyboard and mouse.
 */
#include "zklock/LockLibrary.h"
#include "zklock/TestWindow.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <chrono>
#include <memory>
#include <thread>

using zk::test::LockLibrary;
using zk::test::TestWindow;

namespace {

// Sets an environment variable, or removes it for a null value, until the end of the scope.
class EnvironmentChange {
public:
    // The old state is captured before apply, so the destructor can restore both an earlier value
    // and the variable's absence. A null value unsets the variable, while an empty non-null value
    // sets it empty.
    EnvironmentChange(const QByteArray& name, const QByteArray& value)
        : name_(name), hadValue_(qEnvironmentVariableIsSet(name)), oldValue_(qgetenv(name)) {
        apply(value.isNull(), value);
    }
    ~EnvironmentChange() { apply(!hadValue_, oldValue_); }

private:
    void apply(bool unset, const QByteArray& value) {
        if (unset) {
            qunsetenv(name_);
        } else {
            qputenv(name_, value);
        }
    }

    QByteArray name_;
    bool hadValue_;
    QByteArray oldValue_;
};

// A display number with no server behind it.
QByteArray deadDisplay() {
    // Starts at 1000 and steps past every number that has a socket in the local X11 socket folder.
    // The result, for example ":1000", has no local server behind it.
    int number = 1000;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
        ++number;
    }
    return ':' + QByteArray::number(number);
}

// One device's functions, so that each rule is written once for both devices.
struct DeviceCalls {
    // Pointers to LockLibrary's const members, called as (lock.*calls.lock)().
    bool (LockLibrary::*lock)() const;
    bool (LockLibrary::*unlock)() const;
    bool (LockLibrary::*isLocked)() const;
    // The other device's query, used to show that a lock touches one device only.
    bool (LockLibrary::*isOtherLocked)() const;
};

DeviceCalls callsFor(bool keyboard) {
    if (keyboard) {
        return {&LockLibrary::lockKeyboard, &LockLibrary::unlockKeyboard,
                &LockLibrary::isLockKeyboard, &LockLibrary::isLockMouse};
    }
    return {&LockLibrary::lockMouse, &LockLibrary::unlockMouse, &LockLibrary::isLockMouse,
            &LockLibrary::isLockKeyboard};
}

}  // namespace

class TestZklock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void lockKeepsInputOut_data();
    void lockKeepsInputOut();
    void lockAnswers_data();
    void lockAnswers();
    void deviceHeldByAnotherClient_data();
    void deviceHeldByAnotherClient();
    void endOfTheHolderHandsInputBack_data();
    void endOfTheHolderHandsInputBack();
    void forkedChildLeavesTheLocksAlone();
    void refusedWithoutAnX11Display_data();
    void refusedWithoutAnX11Display();

private:
    // One key and one left click, as a customer would type and click.
    bool sendKeyAndClick();
    // Waits until no client holds keyboard or pointer any more.
    static bool waitUntilReleased(TestWindow& window);
    void addDeviceRows();

    QString xdotool_;
};

void TestZklock::initTestCase() {
    // The test needs an X display, xdotool and a library whose six exports all resolve. Otherwise
    // the whole run stops here with the reason.
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"),
             "no X display: run this test through tests/zklock/with-xvfb.sh");
    xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    QVERIFY2(!xdotool_.isEmpty(), "xdotool not found: scripts/deps.sh installs it");
    QVERIFY2(LockLibrary().error().isEmpty(), qPrintable(LockLibrary().error()));
}

bool TestZklock::sendKeyAndClick() {
    QProcess xdotool;
    xdotool.start(xdotool_, {QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("click"),
                             QStringLiteral("1")});
    // waitForFinished uses Qt's default 30 second limit. Any failure is logged with xdotool's own
    // error output.
    if (!xdotool.waitForFinished() || xdotool.exitStatus() != QProcess::NormalExit ||
        xdotool.exitCode() != 0) {
        qWarning() << "xdotool failed:" << xdotool.errorString() << xdotool.readAllStandardError();
        return false;
    }
    return true;
}

bool TestZklock::waitUntilReleased(TestWindow& window) {
    // Up to 500 tries, 20 ms apart, about ten seconds in all. Taking both grabs shows that no
    // other client holds either device.
    for (int attempt = 0; attempt < 500; ++attempt) {
        const bool released = window.grabKeyboard() && window.grabPointer();
        // Ungrabs on every try, even after only one grab succeeded, so the test window never keeps
        // a grab of its own.
        window.ungrab();
        if (released) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void TestZklock::addDeviceRows() {
    QTest::addColumn<bool>("keyboard");
    // Shared by the device-generic cases: the keyboard column selects callsFor(true) or the
    // mouse's calls.
    QTest::newRow("keyboard") << true;
    QTest::newRow("mouse") << false;
}

void TestZklock::lockKeepsInputOut_data() {
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<bool>("mouse");
    QTest::newRow("keyboard locked, the mouse still works") << true << false;
    QTest::newRow("mouse locked, the keyboard still works") << false << true;
    QTest::newRow("both locked") << true << true;
}

void TestZklock::lockKeepsInputOut() {
    QFETCH(bool, keyboard);
    QFETCH(bool, mouse);
    TestWindow window;
    QVERIFY(window.ready());
    LockLibrary lock;

    // Locks only the devices of this row, and a refused lock fails the row.
    QVERIFY(!keyboard || lock.lockKeyboard());
    QVERIFY(!mouse || lock.lockMouse());
    QVERIFY(sendKeyAndClick());
    TestWindow::Input input = window.takeInput();
    // A locked device delivers 0 presses, and the free one delivers exactly 1.
    QCOMPARE(input.keys, keyboard ? 0 : 1);
    QCOMPARE(input.clicks, mouse ? 0 : 1);

    // Both devices are unlocked even when only one was locked; lockAnswers shows that this answers
    // true.
    QVERIFY(lock.unlockKeyboard());
    QVERIFY(lock.unlockMouse());
    QVERIFY(sendKeyAndClick());
    input = window.takeInput();
    QCOMPARE(input.keys, 1);
    QCOMPARE(input.clicks, 1);
}

void TestZklock::lockAnswers_data() {
    addDeviceRows();
}

void TestZklock::lockAnswers() {
    QFETCH(bool, keyboard);
    const DeviceCalls calls = callsFor(keyboard);
    TestWindow window;
    QVERIFY(window.ready());
    LockLibrary lock;

    // Not locked at the start, and unlocking then still answers true although nothing is held.
    QVERIFY(!(lock.*calls.isLocked)());
    QVERIFY2((lock.*calls.unlock)(), "unlocking what is not locked answers true");
    QVERIFY((lock.*calls.lock)());
    QVERIFY2(!(lock.*calls.lock)(), "a second lock answers false");
    QVERIFY((lock.*calls.isLocked)());
    QVERIFY(!(lock.*calls.isOtherLocked)());
    QVERIFY(sendKeyAndClick());
    const TestWindow::Input input = window.takeInput();
    QCOMPARE(keyboard ? input.keys : input.clicks, 0);  // the first lock stays

    QVERIFY((lock.*calls.unlock)());
    QVERIFY(!(lock.*calls.isLocked)());
    // Locking again after an unlock succeeds, so a released lock leaves no state behind.
    QVERIFY((lock.*calls.lock)());
    QVERIFY((lock.*calls.unlock)());
}

void TestZklock::deviceHeldByAnotherClient_data() {
    addDeviceRows();
}

void TestZklock::deviceHeldByAnotherClient() {
    QFETCH(bool, keyboard);
    const DeviceCalls calls = callsFor(keyboard);
    TestWindow other;
    QVERIFY(other.ready());
    // other holds the device first, as another client would. The library must then refuse the lock
    // and report the device as not locked.
    QVERIFY(keyboard ? other.grabKeyboard() : other.grabPointer());
    LockLibrary lock;

    QVERIFY(!(lock.*calls.lock)());
    QVERIFY(!(lock.*calls.isLocked)());

    // Once other ungrabs, the same library object can lock, so an earlier refusal leaves nothing
    // stuck.
    other.ungrab();
    QVERIFY((lock.*calls.lock)());
    QVERIFY((lock.*calls.unlock)());
}

void TestZklock::endOfTheHolderHandsInputBack_data() {
    QTest::addColumn<bool>("unloadLibrary");
    QTest::newRow("library unloaded") << true;
    QTest::newRow("holding process killed") << false;
}

void TestZklock::endOfTheHolderHandsInputBack() {
    QFETCH(bool, unloadLibrary);
    TestWindow window;
    QVERIFY(window.ready());
    // Held in a unique_ptr, so reset can run the destructor, and its dlclose, partway through the
    // test.
    auto lock = std::make_unique<LockLibrary>();
    QProcess holder;
    if (unloadLibrary) {
        QVERIFY(lock->lockKeyboard());
        QVERIFY(lock->lockMouse());
    } else {
        // The holder prints "locked" only after taking both locks, so reading that line puts the
        // input check after the locks.
        holder.start(QStringLiteral(ZKLOCK_HOLDER));
        QVERIFY2(holder.waitForReadyRead(), holder.readAllStandardError().constData());
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
    }
    QVERIFY(sendKeyAndClick());
    TestWindow::Input input = window.takeInput();
    QCOMPARE(input.keys, 0);
    QCOMPARE(input.clicks, 0);

    if (unloadLibrary) {
        // Unloading alone, with no unlock call, must hand input back at once. There is no wait
        // before the next check.
        lock.reset();
    } else {
        holder.kill();
        QVERIFY(holder.waitForFinished());
        // The server lets go once it notices the closed connection.
        QVERIFY(waitUntilReleased(window));
    }
    QVERIFY(sendKeyAndClick());
    input = window.takeInput();
    QCOMPARE(input.keys, 1);
    QCOMPARE(input.clicks, 1);
}

void TestZklock::forkedChildLeavesTheLocksAlone() {
    TestWindow window;
    QVERIFY(window.ready());
    QProcess holder;
    // LeakSanitizer's check at exit hangs in a child forked from a process with threads, and the
    // child here only asks two questions before it exits.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QStringLiteral("ASAN_OPTIONS"),
        environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    holder.setProcessEnvironment(environment);
    // With "fork", the holder first checks in a child that the locks are not the child's own. If
    // that check fails, the holder writes its reason to standard error and exits, waitForReadyRead
    // fails, and that text becomes the failure message.
    holder.start(QStringLiteral(ZKLOCK_HOLDER), {QStringLiteral("fork")});
    QVERIFY2(holder.waitForReadyRead(), holder.readAllStandardError().constData());
    QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));

    // Input is still kept out after the child has exited, so the child's clean-up did not release
    // the parent's locks.
    QVERIFY(sendKeyAndClick());
    const TestWindow::Input input = window.takeInput();
    QCOMPARE(input.keys, 0);
    QCOMPARE(input.clicks, 0);

    holder.kill();
    QVERIFY(holder.waitForFinished());
    QVERIFY(waitUntilReleased(window));
}

void TestZklock::refusedWithoutAnX11Display_data() {
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    // Each row changes one variable for the test's scope: DISPLAY removed, DISPLAY naming no
    // server, or a Wayland marker set. In every row, locking and both queries answer false while
    // unlocking answers true.
    QTest::newRow("no DISPLAY") << QByteArray("DISPLAY") << QByteArray();
    QTest::newRow("display without a server") << QByteArray("DISPLAY") << deadDisplay();
    QTest::newRow("Wayland display beside X")
        << QByteArray("WAYLAND_DISPLAY") << QByteArray("wayland-0");
    QTest::newRow("Wayland session") << QByteArray("XDG_SESSION_TYPE") << QByteArray("wayland");
}

void TestZklock::refusedWithoutAnX11Display() {
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    const EnvironmentChange change(variable, value);
    LockLibrary lock;

    QVERIFY(!lock.lockKeyboard());
    QVERIFY(!lock.lockMouse());
    QVERIFY(!lock.isLockKeyboard());
    QVERIFY(!lock.isLockMouse());
    QVERIFY(lock.unlockKeyboard());
    QVERIFY(lock.unlockMouse());
}

QTEST_GUILESS_MAIN(TestZklock)
#include "tst_zklock.moc"

// The server is built in one place: every step the build needs is filled, once.
#include "core/LogonLoaders.h"
#include "support/TestServer.h"

#include <QtTest>

using namespace zk;
using namespace zk::test;

class TestAssembly : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyRequiredStepIsFilled();
    void aStepFilledTwiceIsAWiringMistake();
    void missingStepsAreNamed();
    void emptyStepsDoNothingOrGiveTheirFallback();
};

void TestAssembly::everyRequiredStepIsFilled() {
    TestServer server;
    // A fully built TestServer reports no unfilled steps and records no events while it is built;
    // on failure the recorded events are joined one per line into the message.
    QCOMPARE(server.server().missingSteps(), QStringList());
    QVERIFY2(server.events.isEmpty(), qPrintable(server.events.join(u'\n')));
}

void TestAssembly::aStepFilledTwiceIsAWiringMistake() {
    TestServer server;
    // TestServer already fills loadComputers and playSound, so filling either one again throws.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, server.core().loaders().loadComputers.fill([] {}));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, server.club().hooks().playSound.fill(
                                                   [](const TComputer&, const QString&) {}));
}

void TestAssembly::missingStepsAreNamed() {
    LogonLoaders loaders;
    // On a fresh LogonLoaders every step counts as missing by name, and filling loadComputers
    // takes only that one name off the list.
    loaders.loadComputers.fill([] {});
    const QStringList missing = loaders.missing();
    QVERIFY(missing.contains(QStringLiteral("loadTariffs")));
    QVERIFY(!missing.contains(QStringLiteral("loadComputers")));
    QVERIFY2(missing.contains(QStringLiteral("loadMappings")), "every step is required");
}

void TestAssembly::emptyStepsDoNothingOrGiveTheirFallback() {
    LogonLoaders loaders;
    // An unfilled step that returns nothing does nothing when called, and an unfilled int step
    // gives its fallback, which is 0 for loadAccounts.
    loaders.switchEndpointOn();
    QCOMPARE(loaders.loadAccounts(), 0);
    // The Slot is built with a name and a fallback of 7, and once filled it returns what the
    // filling returns, 3, not the fallback.
    Slot<int()> filled{"filled", 7};
    filled.fill([] { return 3; });
    QCOMPARE(filled(), 3);
}

QTEST_GUILESS_MAIN(TestAssembly)
#include "tst_assembly.moc"

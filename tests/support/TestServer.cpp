/*
 * Assembles the club server for tests from members that are built before it: a settings file in
 * the private home folder, the fixed or system clock, the recording beeper and fake windows.
 * Console events are appended to the public lists as text, icon and priority. Logging on presets
 * the fake logon dialog and then runs the logon action.
 */
#include "support/TestServer.h"

#include "gateway/DbWorker.h"
#include "zkclientsim/ClientSimulator.h"

#include <QTest>

namespace zk::test {

// server_ is declared after clock and running_, so both already exist when the Fixed or Running
// choice picks one of them.
TestServer::TestServer(Time time)
    : server_(time == Time::Fixed ? static_cast<const Clock&>(clock) : running_,
              ZkRegistry(home.filePath(QStringLiteral("Zelkar3.conf"))), beeper) {
    core().setUi(&ui);
    QObject::connect(&core().console(), &TConsole::eventAdded, &core().console(),
                     [this](int icon, int priority, const QString& text) {
                         events << text;
                         icons << icon;
                         priorities << priority;
                     });
}

void TestServer::logOn(const TestDatabase& db, const QString& login) {
    qputenv("ZK_DATABASE", db.name().toUtf8());
    logOn(db.login(login));
}

void TestServer::logOn(const ConnectParams& params) {
    // Tests run side by side: none may take the club computers' default port.
    if (core().registry().RegReadInteger(QStringLiteral("UdpServerPort")) < 0) {
        pairWithFreePorts(core().registry(), 0);
    }
    ui.logonDialog = [this, params] {
        core().logonMemory().prepare();  // as the dialog does when it opens
        return core().tryLogon({params.user, params.password, params.server});
    };
    core().runAction(Action::evLogon);
}

bool TestServer::workerAnswered() {
    return QTest::qWaitFor([this] { return core().gateway().worker().waiting() == 0; }, 20000);
}

}  // namespace zk::test

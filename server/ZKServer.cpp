#include "AccountsGlue.h"
#include "ClientAuthorization.h"
#include "ClientLink.h"
#include "LinkActions.h"
#include "SessionActions.h"
#include "TClub.h"
#include "TaskKilling.h"
#include "WidgetUi.h"
#include "ZKServerCore.h"
#include "ZKlangutils.h"
#include "frmMain.h"
#include "zkaccounts.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

#ifdef ZK_HAVE_AUDIO
#include "QtBeeper.h"
#endif

namespace {

class SilentBeeper final : public zk::Beeper {
public:
    void play(const QVector<zk::Tone>&) override {}
};

bool loadLanguage() {
    QFile file(QStringLiteral("ZKServer.lng"));
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::critical(
            nullptr, QStringLiteral("Starting error..."),
            QStringLiteral("Warning, language-file ZKServer.lng not found! See error #1 in help"));
        return false;
    }
    zk::LanguageTable& table = zk::languageTable();
    if (!table.load(file)) {
        QMessageBox::critical(
            nullptr, QStringLiteral("Starting error..."),
            QStringLiteral("The language file ZKServer.lng is damaged or truncated."));
        return false;
    }
    table.setSaveFailedHandler([] {
        QMessageBox::critical(nullptr, QStringLiteral("Error"),
                              QStringLiteral("Lng-file save error"));
    });
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelkar3 Server"));
    QApplication::setQuitOnLastWindowClosed(false);
    if (!loadLanguage()) {
        return 1;
    }
    zk::ZkRegistry registry;
    zk::languageTable().setLanguage(
        zk::languageFromNumber(registry.RegReadInteger(QStringLiteral("Lng"))));

#ifdef ZK_HAVE_AUDIO
    zk::QtBeeper beeper;
#else
    SilentBeeper beeper;
#endif
    zk::SystemClock clock;
    zk::ZKServerCore core(clock, registry, beeper);
    zk::TClub club(core);
    zk::ClientLink link(core, club);
    zk::TformMain mainWindow(core, club);
    zk::SessionActions sessionActions(core, club, link, mainWindow);
    zk::TAccountSystem accounts;
    zk::attachAccounts(core, club, accounts);
    zk::ClientAuthorization authorization(core, club, link, accounts);
    zk::TaskKilling killing(core, club, link);
    zk::WidgetUi ui(core, mainWindow);
    core.setUi(&ui);
    zk::LinkActions linkActions(core, club, link, killing, authorization, mainWindow);
    mainWindow.showMaximized();
    return app.exec();
}

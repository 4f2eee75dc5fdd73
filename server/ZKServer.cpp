#include "assembly/ClubServer.h"
#include "assembly/ServerDesk.h"
#include "lang/ZKlangutils.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

#ifdef ZK_HAVE_AUDIO
#include "console/QtBeeper.h"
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
    zk::ClubServer server(clock, registry, beeper);
    zk::ServerDesk desk(server);
    desk.window().showMaximized();
    return app.exec();
}

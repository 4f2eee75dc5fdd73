// The event list, the beep signals and the help pages.
#include "core/Beeper.h"
#include "core/OpenHelp.h"
#include "core/TConsole.h"
#include "gateway/Gateway.h"
#include "options/TOptions.h"
#include "support/FakeUi.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zk;
using namespace zk::test;

class TestConsole : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importantEventsCallTheOperator_data();
    void importantEventsCallTheOperator();
    void signalTones();
    void helpFollowsTheLanguage();
};

// Priorities 0 and 1 ask for the operator's attention only when bSwitchToZK3Win is on; priorities
// 2 and 127 never ask for it.
void TestConsole::importantEventsCallTheOperator_data() {
    QTest::addColumn<int>("priority");
    QTest::addColumn<bool>("switchOption");
    QTest::addColumn<bool>("attention");
    QTest::newRow("action, option on") << 1 << true << true;
    QTest::newRow("audit, option on") << 0 << true << true;
    QTest::newRow("loading message") << 2 << true << false;
    QTest::newRow("error detail") << 127 << true << false;
    QTest::newRow("action, option off") << 1 << false << false;
}

void TestConsole::importantEventsCallTheOperator() {
    QFETCH(int, priority);
    QFETCH(bool, switchOption);
    QFETCH(bool, attention);
    SystemClock local;
    ServerClock clock(local);
    Gateway gateway(clock);  // no connection: nothing can be logged, nothing may fail
    TOptions options;
    options.bSwitchToZK3Win = switchOption;
    TConsole console(gateway, options);
    QSignalSpy added(&console, &TConsole::eventAdded);
    QSignalSpy called(&console, &TConsole::attentionRequested);
    console.Add(kIconAction, priority, QStringLiteral("text"));
    QCOMPARE(added.count(), 1);
    // Argument index 2 of eventAdded carries the message text.
    QCOMPARE(added[0][2].toString(), QStringLiteral("text"));
    QCOMPARE(called.count(), attention ? 1 : 0);
}

void TestConsole::signalTones() {
    // RecordingBeeper keeps one tone list per played signal; signal 3 plays nothing, so only two
    // lists are recorded.
    RecordingBeeper beeper;
    PlaySignal(beeper, kSignalNegativeBalance);
    PlaySignal(beeper, kSignalLostLink);
    PlaySignal(beeper, 3);
    QCOMPARE(beeper.played.size(), 2);

    // The negative-balance signal holds six 1700 Hz 30 ms tones, four zero-frequency 50 ms tones
    // and one zero-frequency 200 ms tone, which sits at index 5.
    const QVector<Tone>& debt = beeper.played[0];
    QCOMPARE(std::count_if(debt.begin(), debt.end(),
                           [](Tone t) { return t.frequencyHz == 1700 && t.durationMs == 30; }),
             6);
    QCOMPARE(std::count_if(debt.begin(), debt.end(),
                           [](Tone t) { return t.frequencyHz == 0 && t.durationMs == 50; }),
             4);
    QCOMPARE(std::count_if(debt.begin(), debt.end(),
                           [](Tone t) { return t.frequencyHz == 0 && t.durationMs == 200; }),
             1);
    QCOMPARE(debt[5].durationMs, 200);

    // The lost-link signal must match this list exactly, in order and length: a 900 Hz tone, a 200
    // ms pause, then the 900 Hz tone again.
    const QVector<Tone> lost{{900, 50}, {0, 200}, {900, 50}};
    QCOMPARE(beeper.played[1].size(), lost.size());
    for (int i = 0; i < lost.size(); ++i) {
        QCOMPARE(beeper.played[1][i].frequencyHz, lost[i].frequencyHz);
        QCOMPARE(beeper.played[1][i].durationMs, lost[i].durationMs);
    }
}

void TestConsole::helpFollowsTheLanguage() {
    // helpUrl puts base, then help, then the language folder (eng or rus), then the topic path,
    // and returns a file URL, as the two expected paths show.
    const QString base = QStringLiteral("/opt/zelkar");
    QCOMPARE(helpUrl(QStringLiteral("/html/what_is.html"), Language::English, base).toLocalFile(),
             QStringLiteral("/opt/zelkar/help/eng/html/what_is.html"));
    QCOMPARE(helpUrl(QStringLiteral("/html/what_is.html"), Language::Russian, base).toLocalFile(),
             QStringLiteral("/opt/zelkar/help/rus/html/what_is.html"));
    // Every topic the program opens ships in both languages.
    const QString stage = qEnvironmentVariable("ZK_STAGE_DIR");
    // Each topic here is looked up in both languages under the directory named by ZK_STAGE_DIR, so
    // a topic the program starts opening must be added here and shipped in both folders.
    for (const char* topic :
         {"/html/what_is.html", "/html/faq_err_sqlconnect.html",
          "/html/boss_settings_computers.html", "/html/boss_settings_options.html",
          "/html/boss_settings_rights.html", "/html/boss_settings_services.html",
          "/html/boss_settings_tarifs.html", "/html/boss_settings_users.html",
          "/html/operator_actions_services.html", "/html/operator_actions_killtask.html",
          "/html/operator_actions_accounts.html", "/html/boss_settings_clients.html"}) {
        for (Language language : {Language::English, Language::Russian}) {
            const QString file = helpUrl(QLatin1String(topic), language, stage).toLocalFile();
            QVERIFY2(QFile::exists(file), qPrintable(file));
        }
    }
}

QTEST_GUILESS_MAIN(TestConsole)
#include "tst_console.moc"

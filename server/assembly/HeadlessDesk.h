#pragma once

#include "assembly/ClubServer.h"
#include "assembly/HeadlessUi.h"
#include "assembly/ScriptedOperator.h"

#include <QTimer>
#include <memory>
#include <optional>

namespace zk {

// The server at a desk nobody sits at: logged on with the credentials it was given, the real
// tick running, and optionally an operator playing the desk. It runs until SIGTERM, or until the
// core ends it (a lost connection).
class HeadlessDesk {
public:
    enum ExitCode { kStopped = 0, kLogonFailed = 2, kEndedByServer = 3 };

    struct Options {
        LogonFields logon;
        std::optional<quint32> playSeed;
        ScriptedOperator::Pace pace;
    };

    HeadlessDesk(const Clock& clock, ZkRegistry registry, Options options);
    ~HeadlessDesk();
    HeadlessDesk(const HeadlessDesk&) = delete;
    HeadlessDesk& operator=(const HeadlessDesk&) = delete;

    // Logs on and runs the event loop; returns the program's exit code.
    int run();

private:
    class SilentBeeper final : public Beeper {
    public:
        void play(const QVector<Tone>&) override {}
    };

    bool loggedOn();
    void stopOnRequest();

    Options options_;
    SilentBeeper beeper_;
    ClubServer server_;
    HeadlessUi ui_;
    QTimer tick_;
    QTimer termWatch_;
    bool inTick_ = false;
    bool stopping_ = false;
    std::unique_ptr<ScriptedOperator> operator_;
};

}  // namespace zk

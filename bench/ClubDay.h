#pragma once

#include <QString>

namespace zk::clubday {

// How the day is played.
struct ClubDayPlan {
    QString repoRoot;
    QString stageDir;
    int computers = 100;
    int accounts = 8;
    int playSeconds = 180;
    int kills = 4;
    bool restartDatabase = true;
    int shiftCloseSeconds = 40;
    quint32 seed = 1;
    // How long the end may take for the desk to stop what is overdue.
    int settleSeconds = 90;
};

// A club day compressed into minutes: a throw-away cluster with a seeded club, the real server
// headless as a child process with a scripted operator, customers at simulated computers, print
// jobs through the feeder's door, the desk killed at random moments and the database restarted
// once. At the end it checks the ledger's invariants and prints the table; run() returns the
// exit code (0 when every invariant holds).
class ClubDay {
public:
    explicit ClubDay(ClubDayPlan plan) : plan_(std::move(plan)) {}
    int run();

private:
    ClubDayPlan plan_;
};

}  // namespace zk::clubday

#pragma once

#include <QMap>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>
#include <functional>

namespace zk {

class ClubServer;
struct TComputer;

// An operator at the desk who never tires: every few hundred milliseconds one random desk action
// through the same models and commands the windows use. What the database refuses is counted by
// its SQLSTATE and written as one line, and the operator carries on, as a person would after
// reading the error box.
class ScriptedOperator : public QObject {
    Q_OBJECT
public:
    struct Pace {
        int actionMs = 300;
        // A shift close at every such interval of the operator's own clock; 0: never.
        int shiftCloseMs = 0;
    };

    ScriptedOperator(ClubServer& server, quint32 seed, Pace pace, QObject* parent = nullptr);

    void start();
    void stop();
    // "did N refused M" with the counts by kind and by SQLSTATE.
    QString summary() const;

private:
    void act();
    void closeShift();
    // Each names what it is about to do in what_ and does it; false when the club gave it
    // nothing to do.
    bool startSession();
    bool addMoney();
    bool stopSession();
    bool moveSession();
    bool manualPrint();
    bool freeMinute();
    bool sellGoods();
    bool openLogon();
    void attempt(const QString& kind, const std::function<bool()>& action);

    TComputer* randomComputer(bool busy, bool guestOnly = false);
    int bounded(int from, int to) { return int(random_.bounded(from, to + 1)); }

    ClubServer& server_;
    QRandomGenerator random_;
    Pace pace_;
    QTimer actionTimer_;
    QTimer shiftTimer_;
    QMap<QString, int> done_;
    QMap<QString, int> refused_;
    int lost_ = 0;
    QString what_;
};

}  // namespace zk

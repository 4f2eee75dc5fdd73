#pragma once

#include <QObject>
#include <QTimer>
#include <QVector>

namespace zk {

class ClientAuthorization;
class ClientLink;
class Messenger;
class TaskKilling;
class TClub;
class TformMain;
class TformTasksKill;
class ZKServerCore;

// The window's commands that talk to club computers: customer logon, task killing and remote
// client management.
class LinkActions : public QObject {
    Q_OBJECT
public:
    LinkActions(ZKServerCore& core, TClub& club, ClientLink& link, TaskKilling& killing,
                ClientAuthorization& authorization, TformMain& window, Messenger& messenger);

    TformTasksKill& tasksDialog() { return *tasksDialog_; }
    // Shows the task dialog for the oldest list a computer reported (20 ms after it arrived).
    // Lists that arrive while the dialog is open wait for it to close.
    void showTasks();

private:
    ZKServerCore& core_;
    TClub& club_;
    TaskKilling& killing_;
    TformMain& window_;
    TformTasksKill* tasksDialog_;
    QTimer tmrShowFormKillTasks_;
    struct ReportedTasks {
        int computerId;
        QString list;
    };
    QVector<ReportedTasks> waitingTasks_;  // one per computer, its latest list
};

}  // namespace zk

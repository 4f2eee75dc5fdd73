#pragma once

#include <QDialog>

class QListWidget;

namespace zk {

class TaskKilling;
class Messenger;

// Lists the processes a club computer reported; kills the chosen ones or the club's template,
// and edits the template. One window serves the whole run.
class TformTasksKill : public QDialog {
    Q_OBJECT
public:
    // Closed with this result, the template is killed; with Accepted, the selected tasks.
    static constexpr int KillTemplate = 2;

    TformTasksKill(TaskKilling& killing, Messenger& messenger, QWidget* parent = nullptr);

    void setTasks(const QString& computerName, const QString& list);
    QStringList selectedTasks() const;
    QListWidget* tasks() const { return lvTasks_; }
    QListWidget* templateList() const { return lbTasksTemplate_; }

private:
    void showTemplate();

    TaskKilling& killing_;
    QListWidget* lvTasks_;
    QListWidget* lbTasksTemplate_;
};

}  // namespace zk

#pragma once

#include "settings/ClientOptionsPageModel.h"
#include "settings/SettingsPage.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace zk {

class ZKServerCore;

// The options of the club client program: how a computer is locked, what the client does on its
// own, its messages, sounds and shell. Every change is in force at once, stored and sent to the
// club computers.
class TframZK3Client : public SettingsPage {
    Q_OBJECT
public:
    TframZK3Client(ZKServerCore& core, QWidget* parent);

    // Stores every client option (and sends them); the window calls it when the page is left.
    void store();

protected:
    void refresh() override;

private:
    void enableDependents();
    // Runs a change made by the manager, then stores; nothing while the page fills itself.
    void onChange(const std::function<void()>& change);
    void numberEdited(QLineEdit* edit, ClientOptionsPageModel::Number (*rule)(const QString&),
                      int& option);

    ZKServerCore& core_;
    ClientOptionsPageModel model_;
    bool filling_ = false;
    QCheckBox* cbKeyboard_;
    QCheckBox* cbMouse_;
    QCheckBox* cbTasks_;
    QCheckBox* cbDisplay_;
    QCheckBox* cbAutoBlock_;
    QLineEdit* editAutoBlockMins_;
    QLabel* lblMin_;
    QCheckBox* cbSelfRunSession_;
    QCheckBox* cbSyncTime_;
    QCheckBox* cbAutoKillTasks_;
    QLineEdit* editAutoKillTasksMin_;
    QLabel* lblMin2_;
    QCheckBox* cbAutoRestart_;
    QLineEdit* editAutoRestartSeconds_;
    QLabel* lblSec_;
    QCheckBox* cbUseSounds_;
    QRadioButton* rbRussian_;
    QRadioButton* rbEnglish_;
    QLabel* lblShellCurrent_;
    QComboBox* cbShell_;
    QLineEdit* editMessCompFree_;
    QLineEdit* editMessCompStop_;
    QPlainTextEdit* memoInfo_;
};

}  // namespace zk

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
    QStringList shownParts() const override;

private:
    void enableDependents();
    using Draft = ClientOptionsPageModel::Draft;
    // Stores a change made by the manager and sends it to the club computers; a refused store
    // shows the options in force again. Nothing while the page fills itself.
    void onChange(const std::function<void(Draft&)>& change);
    void numberEdited(QLineEdit* edit, ClientOptionsPageModel::Number (*rule)(const QString&),
                      const std::function<void(Draft&, int)>& option);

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

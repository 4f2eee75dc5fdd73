#pragma once

#include <QObject>

class QWidget;

namespace zk {

class Messenger;
class TAccountSystem;
class ZKServerCore;

// The window's commands of the management and of every operator's own login: the settings
// window and the change of one's own password.
class SettingsActions : public QObject {
    Q_OBJECT
public:
    SettingsActions(ZKServerCore& core, TAccountSystem& accounts, QWidget& window,
                    Messenger& messenger);

private:
    ZKServerCore& core_;
    TAccountSystem& accounts_;
    QWidget& window_;
    Messenger& messenger_;
};

}  // namespace zk

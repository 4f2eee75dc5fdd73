#pragma once

#include <QObject>

class QWidget;

namespace zk {

class Messenger;
class TAccountSystem;
class ZKServerCore;

// The menu commands that open the accounts window: the desk's (F7) and the management's.
class AccountsActions : public QObject {
    Q_OBJECT
public:
    AccountsActions(ZKServerCore& core, TAccountSystem& accounts, QWidget& window,
                    Messenger& messenger);
};

}  // namespace zk

#pragma once

#include <QObject>

class QWidget;

namespace zk {

class Messenger;
class ZKServerCore;

// The management's period report command: the dialog, and once it made a report, the event that
// says who made it.
class ReportActions : public QObject {
    Q_OBJECT
public:
    ReportActions(ZKServerCore& core, QWidget& window, Messenger& messenger);

private:
    ZKServerCore& core_;
    QWidget& window_;
    Messenger& messenger_;
};

}  // namespace zk

#pragma once

#include <QObject>
#include <QString>

namespace zk {

class Gateway;
struct TOptions;

// Event icons of the event list.
enum EventIcon {
    kIconLoad = 0,
    kIconAction = 1,
    kIconWarning = 2,
    kIconError = 3,
    kIconClientText = 5,
    kIconPrinting = 6
};
// Priorities 0 and 1 also go to the database log; 2 and 127 are only shown.
enum EventPriority {
    kPriorityAudit = 0,
    kPriorityAction = 1,
    kPriorityInfo = 2,
    kPriorityDetail = 127
};

// The event list shows the newest rows only: a day of a busy club, or a club computer that
// talks too much, must not grow the window without end.
inline constexpr int kEventListRows = 5000;

// The single entry point of the event list: the window shows every event, the database log
// keeps the important ones.
class TConsole : public QObject {
    Q_OBJECT
public:
    TConsole(Gateway& gateway, const TOptions& options, QObject* parent = nullptr);

    void Add(int icon, int priority, const QString& text);
    // Shows the event only once the database log has it; a refused write shows nothing.
    void AddOnceWritten(int icon, int priority, const QString& text);

Q_SIGNALS:
    void eventAdded(int icon, int priority, const QString& text);
    // An important event wants the main window in front (club option bSwitchToZK3Win).
    void attentionRequested();

private:
    void write(int priority, const QString& text);

    Gateway& gateway_;
    const TOptions& options_;
};

}  // namespace zk

#pragma once

#include "core/Action.h"
#include "lang/WindowPlacement.h"

#include <QMainWindow>
#include <QVector>

class QAction;
class QDateEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QSystemTrayIcon;
class QTimeEdit;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace zk {

class TClub;
struct TComputer;
class ZKServerCore;

// The operator's desk: the computer list, the tool bar and menu whose commands all pass through
// the action table, the event list, the clock panel and the side panel.
class TformMain : public QMainWindow {
    Q_OBJECT
public:
    TformMain(ZKServerCore& core, TClub& club, QWidget* parent = nullptr);

    // Where the operator left it, else maximised on a window that fills the screen.
    void showPlaced();
    void RefreshActionControls();
    void RedrawComputerList();
    void UpdateSelectionActions();
    const QVector<int>& selection() const { return selection_; }
    void translateCaptions();
    void refreshClockPanel();
    void setTickRunning(bool running);
    bool tickRunning() const;
    int selectionCount() const { return int(selection_.size()); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenu();
    void buildToolBar();
    void buildCentre();
    void buildTray();
    QAction* menuItem(QMenu* menu, const char* name, const QKeySequence& shortcut = {});
    QAction* actionNamed(const QString& name) const;
    void bindAction(QAction* item, Action action);
    void onPreLogon();
    void addEvent(int icon, int priority, const QString& text);
    void bringToFront();
    void applyProfile();
    void selectionChanged();
    // Writes the cells that changed; the columns a written cell may not fit in are marked in
    // `tooNarrow`.
    void fillRow(QTreeWidgetItem* row, const TComputer& computer, QVector<bool>& tooNarrow);
    void showClientInfo();
    void clockEdited();
    void restoreFromTray();

    ZKServerCore& core_;
    TClub& club_;
    WindowPlacement placement_;
    QMenu* subWork_ = nullptr;
    QMenu* popupMenuComps_ = nullptr;
    QToolBar* tbActions_ = nullptr;
    QTreeWidget* lvComps_ = nullptr;
    QSplitter* splitComps_ = nullptr;
    QTreeWidget* lvConsole_ = nullptr;
    QPlainTextEdit* memoClientInfo_ = nullptr;
    QTimeEdit* dtpIntTime_ = nullptr;
    QDateEdit* dtpIntDate_ = nullptr;
    QPushButton* butResetTime_ = nullptr;
    QTimer* timerCompsList_ = nullptr;
    QTimer* tmrIntDate_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* popupMenuTray_ = nullptr;
    QVector<int> selection_;
    bool activated_ = false;
    bool inTick_ = false;
    bool fillingClock_ = false;
};

}  // namespace zk

/*
 * Main console window. It builds the menu, a tool bar with a clock panel, the computer list above
 * the event list, and a tray icon, then connects them to the core. Bound menu and tool bar items
 * run core actions by Action id. Their enabled state comes from mainWindowControls and the
 * selection rules, applied by finding each control by object name. A five-second timer ticks the
 * core and a one-second timer refreshes the clock; both start on the first show, which also queues
 * pre-logon and logon. Closing asks for confirmation, saves the placement, then runs logout and
 * exit.
 */
#include "console/frmMain.h"

#include "base/zkcommon.h"
#include "club/SelectionRules.h"
#include "club/TClub.h"
#include "console/MainWindowRules.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"
#include "tariffs/TariffEngine.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

namespace zk {
namespace {

// Room in a cell beside its text: the view's margins, and once more for the first column's icon.
constexpr int kIconRoom = 24;

// Header keys of the computer list. There is one column per key, eleven in all, and fillRow fills
// its cells in this order.
const char* const kCompColumns[] = {"Computer", "State",  "Tarif",      "Balance",
                                    "Start",    "End",    "Time left",  "Printed",
                                    "Traffic",  "Client", "Description"};
// Widths for the first ten columns only; the eleventh keeps its default width.
const int kCompColumnWidths[] = {75, 80, 100, 110, 55, 55, 65, 75, 75, 100};

// Which controls follow which action; `managerTest` also disables them under manager logon.
const std::pair<const char*, const char*> kToolCaptions[] = {
    {"tbCompStart", "tbStart"},        {"tbCompAdd", "tbAdd"},     {"tbCompStop", "tbStop"},
    {"tbCompMove", "tbMove"},          {"tbSideline", "Sideline"}, {"tbCurrentReport", "tbCurrent"},
    {"tbMainReport", "mnuMainReport"},
};

// Maps event icon codes to standard style icons. Codes without a case, such as 1 or 4, get the
// information icon.
QIcon eventIcon(int icon) {
    QStyle* style = QApplication::style();
    switch (icon) {
        case 0:
            return style->standardIcon(QStyle::SP_BrowserReload);
        case 2:
            return style->standardIcon(QStyle::SP_MessageBoxWarning);
        case 3:
            return style->standardIcon(QStyle::SP_MessageBoxCritical);
        case 5:
            return style->standardIcon(QStyle::SP_MessageBoxQuestion);
        case 6:
            return style->standardIcon(QStyle::SP_FileIcon);
        default:
            return style->standardIcon(QStyle::SP_MessageBoxInformation);
    }
}

// Linked computers show the apply icon, others the cancel icon.
QIcon linkIcon(bool linked) {
    return QApplication::style()->standardIcon(linked ? QStyle::SP_DialogApplyButton
                                                      : QStyle::SP_DialogCancelButton);
}

}  // namespace

TformMain::TformMain(ZKServerCore& core, TClub& club, QWidget* parent)
    : QMainWindow(parent),
      core_(core),
      club_(club),
      placement_(core.registry(), QStringLiteral("formMain")),
      timerCompsList_(new QTimer(this)),
      tmrIntDate_(new QTimer(this)) {
    setObjectName(QStringLiteral("formMain"));
    setWindowTitle(QString::fromLatin1(kAppTitle));
    setMinimumSize(480, 360);
    buildMenu();
    buildToolBar();
    buildCentre();
    buildTray();
    // Restored only after buildCentre, since splitComps_ and lvComps_ exist only from then on.
    placement_.restore(*splitComps_);
    placement_.restore(*lvComps_->header());

    timerCompsList_->setObjectName(QStringLiteral("timerCompsList"));
    timerCompsList_->setInterval(5000);
    tmrIntDate_->setObjectName(QStringLiteral("tmrIntDate"));
    tmrIntDate_->setInterval(1000);
    connect(timerCompsList_, &QTimer::timeout, this, [this] {
        // A box shown during a tick runs its own event loop; the ticks it would let through
        // must not pile further boxes on top of it.
        if (inTick_) {
            return;
        }
        // The flag is cleared after guarded returns. A tick that arrives from a nested event loop
        // meanwhile is skipped, not queued.
        inTick_ = true;
        core_.guarded([this] { core_.tick(); });
        inTick_ = false;
    });

    connect(tmrIntDate_, &QTimer::timeout, this, &TformMain::refreshClockPanel);

    ActionTable& actions = core_.actions();
    // Actions run elsewhere reach the window through these two handlers.
    actions.setHandler(Action::evPreLogon, [this] { onPreLogon(); });
    actions.setHandler(Action::evRedrawComps, [this] { RedrawComputerList(); });
    connect(&core_, &ZKServerCore::rightsLoaded, this, &TformMain::UpdateSelectionActions);
    // A session that ends or starts elsewhere changes what the selection allows.
    connect(&club_, &TClub::sessionsReloaded, this, &TformMain::UpdateSelectionActions);
    connect(&actions, &ActionTable::actionsChanged, this, &TformMain::RefreshActionControls);
    connect(&core_.console(), &TConsole::eventAdded, this, &TformMain::addEvent);
    connect(&core_.console(), &TConsole::attentionRequested, this, &TformMain::bringToFront);
    connect(&core_.profile(), &TOperatorProfile::profileApplied, this, &TformMain::applyProfile);
    connect(&core_, &ZKServerCore::languageSwitched, this, &TformMain::translateCaptions);
    connect(&core_.serverClock(), &ServerClock::serverClockSet, this,
            &TformMain::refreshClockPanel);
    // Sets the controls' enabled state before any logon.
    RefreshActionControls();
}

// Items are named after their translation key; translateCaptions later replaces the text from that
// name.
QAction* TformMain::menuItem(QMenu* menu, const char* name, const QKeySequence& shortcut) {
    QAction* item = menu->addAction(QLatin1String(name));
    item->setObjectName(QLatin1String(name));
    item->setShortcut(shortcut);
    return item;
}

void TformMain::bindAction(QAction* item, Action action) {
    // The action id is captured by value, so each item keeps running its own action.
    connect(item, &QAction::triggered, this, [this, action] { core_.runAction(action); });
}

// Searches all descendants by object name and returns null for an unknown name. The callers here
// use the result directly, so every name they pass must have been created.
QAction* TformMain::actionNamed(const QString& name) const {
    return findChild<QAction*>(name);
}

void TformMain::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuMain"));
    // The menu's own action gets the same name, so lookups by name find it. The new menu is added
    // to a menu bar or a menu, depending on the parent.
    auto submenu = [](QWidget* parentMenu, const char* name) {
        auto* menu = new QMenu(parentMenu);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        if (auto* mb = qobject_cast<QMenuBar*>(parentMenu)) {
            mb->addMenu(menu);
        } else {
            static_cast<QMenu*>(parentMenu)->addMenu(menu);
        }
        return menu;
    };

    QMenu* subSystem = submenu(bar, "subSystem");
    bindAction(menuItem(subSystem, "mnuLogon"), Action::evLogon);
    bindAction(menuItem(subSystem, "mnuLogout"), Action::evLogout);
    bindAction(menuItem(subSystem, "mnuChangePass"), Action::fnPassChange);
    QMenu* mnuLanguage = submenu(subSystem, "mnuLanguage");
    bindAction(menuItem(mnuLanguage, "mnuLangRussian"), Action::evLangRussian);
    bindAction(menuItem(mnuLanguage, "mnuLangEnglish"), Action::evLangEnglish);
    subSystem->addSeparator();
    bindAction(menuItem(subSystem, "mnuExit"), Action::evExit);

    // Kept as a member because its actions are copied into the computer list's context menu.
    subWork_ = submenu(bar, "subWork");
    bindAction(menuItem(subWork_, "mnuStart", Qt::Key_Insert), Action::fnCompStart);
    bindAction(menuItem(subWork_, "mnuStop", Qt::Key_Delete), Action::fnCompStop);
    bindAction(menuItem(subWork_, "mnuMove", QKeySequence(Qt::CTRL | Qt::Key_M)),
               Action::fnCompMove);
    bindAction(menuItem(subWork_, "mnuAdd", QKeySequence(Qt::CTRL | Qt::Key_Insert)),
               Action::fnCompAdd);
    bindAction(menuItem(subWork_, "mnuManualPrint"), Action::fnManualPrint);
    subWork_->addSeparator();
    // Created disabled; UpdateSelectionActions decides when it is enabled.
    menuItem(subWork_, "mnuAllowAuthorization", QKeySequence(Qt::CTRL | Qt::Key_A))
        ->setEnabled(false);
    QMenu* subExtended = submenu(subWork_, "subExtendedFunctions");
    bindAction(menuItem(subExtended, "mnuRemont1"), Action::fnRemont1);
    bindAction(menuItem(subExtended, "mnuRemontLong"), Action::fnRemontLong);
    subExtended->addSeparator();
    menuItem(subExtended, "mnuRestart");
    menuItem(subExtended, "mnuShutdown");
    subExtended->addSeparator();
    menuItem(subExtended, "mnuKillTask", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    menuItem(subExtended, "mnuKillTasksTemplate", QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    QMenu* shellMode = submenu(subExtended, "mnuShellMode");
    menuItem(shellMode, "mnuShellModeOn");
    menuItem(shellMode, "mnuShellModeOff");

    QMenu* subOperator = submenu(bar, "subOperator");
    bindAction(menuItem(subOperator, "mnuCurrentReport", Qt::Key_F5), Action::fnCurrentReport);
    bindAction(menuItem(subOperator, "mnuSideline", Qt::Key_F9), Action::fnSideline);
    menuItem(subOperator, "mnuAccounts", Qt::Key_F7);
    bindAction(menuItem(subOperator, "mnuSessionLast"), Action::fnLastSessions);
    subOperator->addSeparator();
    QAction* clientInfo =
        menuItem(subOperator, "mnuClientInfo", QKeySequence(Qt::CTRL | Qt::Key_I));
    // Checkable, so applyProfile can show whether tech info is on.
    clientInfo->setCheckable(true);
    connect(clientInfo, &QAction::triggered, this,
            [this] { core_.guarded([this] { core_.toggleTechInfo(); }); });

    QMenu* subBoss = submenu(bar, "subBoss");
    bindAction(menuItem(subBoss, "mnuMainReport"), Action::fnMainReport);
    bindAction(menuItem(subBoss, "mnuRemoteManage"), Action::fnRemoteClientsManage);
    menuItem(subBoss, "mnuAccounts2");
    bindAction(menuItem(subBoss, "mnuBossOptions"), Action::fnBossOptions);
    subBoss->addSeparator();
    bindAction(menuItem(subBoss, "mnuClearStat"), Action::fnClearStatistics);

    QMenu* subHelp = submenu(bar, "subHelp");
    bindAction(menuItem(subHelp, "mnuHelp", Qt::Key_F1), Action::evHelp);
    bindAction(menuItem(subHelp, "mnuAbout"), Action::evAbout);
}

void TformMain::buildToolBar() {
    tbActions_ = addToolBar(QStringLiteral("tbActions"));
    tbActions_->setObjectName(QStringLiteral("tbActions"));
    tbActions_->setMovable(false);
    tbActions_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QStyle* s = style();
    // In this table a null name marks a separator.
    const struct {
        const char* name;
        Action action;
        QStyle::StandardPixmap icon;
    } buttons[] = {
        {"tbCompStart", Action::fnCompStart, QStyle::SP_MediaPlay},
        {"tbCompAdd", Action::fnCompAdd, QStyle::SP_ArrowUp},
        {"tbCompStop", Action::fnCompStop, QStyle::SP_MediaStop},
        {"tbCompMove", Action::fnCompMove, QStyle::SP_ArrowRight},
        {nullptr, {}, {}},
        {"tbSideline", Action::fnSideline, QStyle::SP_DriveNetIcon},
        {nullptr, {}, {}},
        {"tbCurrentReport", Action::fnCurrentReport, QStyle::SP_FileDialogDetailedView},
        {"tbMainReport", Action::fnMainReport, QStyle::SP_FileDialogInfoView},
    };
    for (const auto& b : buttons) {
        if (!b.name) {
            tbActions_->addSeparator();
            continue;
        }
        QAction* action = tbActions_->addAction(s->standardIcon(b.icon), QLatin1String(b.name));
        action->setObjectName(QLatin1String(b.name));
        bindAction(action, b.action);
    }
    // Created like the other buttons, so lookups by name still find it, but hidden.
    actionNamed(QStringLiteral("tbMainReport"))->setVisible(false);

    auto* pnlTimer = new QWidget(this);
    pnlTimer->setObjectName(QStringLiteral("pnlTimer"));
    auto* layout = new QHBoxLayout(pnlTimer);
    dtpIntTime_ = new QTimeEdit(pnlTimer);
    dtpIntTime_->setObjectName(QStringLiteral("dtpIntTime"));
    dtpIntTime_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    dtpIntDate_ = new QDateEdit(pnlTimer);
    dtpIntDate_->setObjectName(QStringLiteral("dtpIntDate"));
    dtpIntDate_->setDisplayFormat(QStringLiteral("dd MMM yyyy"));
    butResetTime_ = new QPushButton(s->standardIcon(QStyle::SP_BrowserReload), QString(), pnlTimer);
    butResetTime_->setObjectName(QStringLiteral("butResetTime"));
    // The clock panel starts disabled; refreshClockPanel enables it only for a manager on a live
    // connection.
    for (QWidget* w : std::initializer_list<QWidget*>{dtpIntTime_, dtpIntDate_, butResetTime_}) {
        w->setEnabled(false);
        layout->addWidget(w);
    }
    // The expanding spacer pushes the clock panel to the right end of the tool bar.
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tbActions_->addWidget(spacer);
    tbActions_->addWidget(pnlTimer);
    // Both edits feed clockEdited, which ignores the writes refreshClockPanel makes.
    connect(dtpIntTime_, &QTimeEdit::timeChanged, this, &TformMain::clockEdited);
    connect(dtpIntDate_, &QDateEdit::dateChanged, this, &TformMain::clockEdited);
    connect(butResetTime_, &QPushButton::clicked, this, [this] {
        core_.guarded([this] { core_.resetServerClock(); });
        // Refreshes at once instead of waiting for the next second.
        refreshClockPanel();
    });
}

void TformMain::buildCentre() {
    lvComps_ = new QTreeWidget(this);
    lvComps_->setObjectName(QStringLiteral("lvComps"));
    lvComps_->setColumnCount(int(std::size(kCompColumns)));
    lvComps_->setRootIsDecorated(false);
    lvComps_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvComps_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvComps_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvComps_->setContextMenuPolicy(Qt::CustomContextMenu);
    for (int i = 0; i < int(std::size(kCompColumnWidths)); ++i) {
        lvComps_->setColumnWidth(i, kCompColumnWidths[i]);
    }
    popupMenuComps_ = new QMenu(this);
    popupMenuComps_->setObjectName(QStringLiteral("PopupMenuComps"));
    // Each selection change rebuilds selection_ from the ids stored in the rows.
    connect(lvComps_, &QTreeWidget::itemSelectionChanged, this, &TformMain::selectionChanged);
    // A double-click runs the same action as mnuStart and Insert.
    connect(lvComps_, &QTreeWidget::itemDoubleClicked, this,
            [this] { core_.runAction(Action::fnCompStart); });
    connect(lvComps_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The selection and action states are refreshed before the menu pops up, so its items
        // match the rows currently selected.
        selectionChanged();
        popupMenuComps_->popup(lvComps_->viewport()->mapToGlobal(at));
    });

    lvConsole_ = new QTreeWidget(this);
    lvConsole_->setObjectName(QStringLiteral("lvConsole"));
    lvConsole_->setColumnCount(1);
    lvConsole_->setRootIsDecorated(false);
    lvConsole_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    memoClientInfo_ = new QPlainTextEdit(this);
    memoClientInfo_->setObjectName(QStringLiteral("memoClientInfo"));
    memoClientInfo_->setReadOnly(true);
    memoClientInfo_->setFixedWidth(200);
    // Hidden until applyProfile shows it.
    memoClientInfo_->hide();

    auto* pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(lvConsole_);
    bottom->addWidget(memoClientInfo_);

    splitComps_ = new QSplitter(Qt::Vertical, this);
    splitComps_->setObjectName(QStringLiteral("splitComps"));
    splitComps_->addWidget(lvComps_);
    splitComps_->addWidget(pnlBottom);
    // The 3:1 stretch gives the computer list three quarters of any extra height.
    splitComps_->setStretchFactor(0, 3);
    splitComps_->setStretchFactor(1, 1);
    setCentralWidget(splitComps_);
}

void TformMain::buildTray() {
    popupMenuTray_ = new QMenu(this);
    popupMenuTray_->setObjectName(QStringLiteral("PopupMenuTray"));
    QAction* restore = menuItem(popupMenuTray_, "cmnRestore");
    connect(restore, &QAction::triggered, this, &TformMain::restoreFromTray);
    tray_ = new QSystemTrayIcon(QApplication::windowIcon(), this);
    tray_->setToolTip(QString::fromLatin1(kAppTitle));
    tray_->setContextMenu(popupMenuTray_);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                if (why == QSystemTrayIcon::DoubleClick) {
                    restoreFromTray();
                }
            });
}

void TformMain::restoreFromTray() {
    showNormal();
    raise();
    activateWindow();
    // The tray icon is visible only while the window sits in the tray.
    tray_->hide();
}

void TformMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Without a system tray, a minimized window simply stays minimized.
    if (event->type() == QEvent::WindowStateChange && isMinimized() &&
        QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_->show();
        // Hiding is deferred to the event loop, so it runs after the minimize has been processed.
        QTimer::singleShot(0, this, &QWidget::hide);
    }
}

void TformMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Timers and logon start on the first show only; showing again from the tray does not repeat
    // them.
    if (activated_) {
        return;
    }
    activated_ = true;
    tmrIntDate_->start();
    timerCompsList_->start();
    // Log on once the window is on screen, as the operator expects to see it behind the dialog.
    QTimer::singleShot(0, this, [this] {
        core_.runAction(Action::evPreLogon);
        core_.runAction(Action::evLogon);
    });
}

void TformMain::showPlaced() {
    // Shows the window at its saved geometry when one was restored; otherwise it opens maximized.
    if (placement_.restore(*this, 1.0)) {
        show();
    } else {
        showMaximized();
    }
}

void TformMain::closeEvent(QCloseEvent* event) {
    ServerUi* ui = core_.ui();
    // With no UI attached, the window closes without asking.
    if (ui &&
        !ui->askYesNo(QString::fromLatin1(kAppTitle), QStringLiteral("Are you sure on to exit?"))) {
        event->ignore();
        return;
    }
    event->accept();
    // Placement is saved only when the close is accepted; logout then runs before exit.
    placement_.remember(*this);
    placement_.remember(*splitComps_);
    placement_.remember(*lvComps_->header());
    core_.runAction(Action::evLogout);
    core_.runAction(Action::evExit);
}

void TformMain::onPreLogon() {
    RefreshActionControls();
    translateCaptions();
    core_.console().Add(kIconLoad, kPriorityInfo,
                        Translate(QStringLiteral("ZelkarStart")) + u' ' + VersionText());
}

void TformMain::translateCaptions() {
    // Menu items translate from their own names; separators have none.
    for (QAction* item : menuBar()->findChildren<QAction*>()) {
        // Items without a name, such as separators, keep their text.
        if (!item->isSeparator() && !item->objectName().isEmpty()) {
            item->setText(Translate(item->objectName()));
        }
    }
    // Menu titles come from the menus' object names.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        menu->setTitle(Translate(menu->objectName()));
    }
    QStringList headers;
    for (const char* key : kCompColumns) {
        headers << Translate(key);
    }
    lvComps_->setHeaderLabels(headers);
    lvConsole_->setHeaderLabels({Translate(QStringLiteral("lvConsoleColumn0"))});
    for (const auto& [button, key] : kToolCaptions) {
        // Tool buttons take their captions from the key table, not from their own names; for
        // example, tbCompStart shows the text for "tbStart".
        actionNamed(QLatin1String(button))->setText(Translate(key));
    }
    actionNamed(QStringLiteral("cmnRestore"))->setText(Translate(QStringLiteral("cmnRestore")));
    butResetTime_->setToolTip(Translate(QStringLiteral("butResetTime")));
}

void TformMain::RefreshActionControls() {
    DeskState state;
    state.manager = core_.isManager();
    state.hasConnection = core_.gateway().hasConnection();
    // Counted as connected only when a connection exists and reports itself connected.
    state.connected = state.hasConnection && core_.gateway().IsConnected();
    state.accountSystem = core_.accountSystemOn();
    state.selected = int(selection_.size());
    for (const ControlState& c : mainWindowControls(core_.actions(), state)) {
        actionNamed(c.control)->setEnabled(c.enabled);
    }
    // Rebuilt under the operator's pointer, an open menu would lose the item he is on.
    if (!popupMenuComps_->isVisible()) {
        // The context menu shares subWork_'s actions, so an item's enabled state is the same in
        // both places.
        popupMenuComps_->clear();
        popupMenuComps_->addActions(subWork_->actions());
    }
}

void TformMain::addEvent(int icon, int, const QString& text) {
    auto* item = new QTreeWidgetItem(lvConsole_, {text});
    item->setIcon(0, eventIcon(icon));
    // The oldest events are dropped from the top, so at most kEventListRows rows remain.
    while (lvConsole_->topLevelItemCount() > kEventListRows) {
        delete lvConsole_->takeTopLevelItem(0);
    }
    lvConsole_->scrollToBottom();
}

void TformMain::bringToFront() {
    if (isMinimized() || isHidden()) {
        restoreFromTray();
    }
    raise();
    activateWindow();
}

void TformMain::applyProfile() {
    const bool manager = core_.isManager();
    const bool show = core_.profile().bShowTechCompsInfo;
    // The tech info panel is shown only to a non-manager whose profile turns it on; a manager
    // cannot toggle it.
    memoClientInfo_->setVisible(show && !manager);
    QAction* item = actionNamed(QStringLiteral("mnuClientInfo"));
    item->setEnabled(!manager);
    item->setChecked(show);
}

void TformMain::selectionChanged() {
    // While disconnected, the previous selection_ is kept unchanged.
    if (!core_.gateway().IsConnected()) {
        return;
    }
    selection_.clear();
    for (int i = 0; i < lvComps_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lvComps_->topLevelItem(i);
        if (row->isSelected()) {
            // RedrawComputerList stores each row's computer id at Qt::UserRole.
            selection_.append(row->data(0, Qt::UserRole).toInt());
        }
    }
    UpdateSelectionActions();
    if (core_.profile().bShowTechCompsInfo) {
        showClientInfo();
    }
}

void TformMain::UpdateSelectionActions() {
    QVector<const TComputer*> selected;
    for (int id : std::as_const(selection_)) {
        selected.append(&club_.ComputersGetIndex(id));
    }
    // The selection rules update the action table and return whether authorization may be allowed.
    // RefreshActionControls then copies the new states onto the controls.
    const bool allowLogon = zk::UpdateSelectionActions(core_.actions(), selected,
                                                       core_.accountSystemOn(), core_.isManager());
    actionNamed(QStringLiteral("mnuAllowAuthorization"))->setEnabled(allowLogon);
    RefreshActionControls();
}

void TformMain::showClientInfo() {
    memoClientInfo_->clear();
    // Details appear only for exactly one selected computer; otherwise the panel stays empty.
    if (selection_.size() != 1) {
        return;
    }
    const TComputer& c = club_.ComputersGetIndex(selection_.first());
    memoClientInfo_->setPlainText(QStringList{QStringLiteral("Computer ") + ComputerDisplayName(c),
                                              QStringLiteral("-----------"),
                                              QStringLiteral("Disk C: ") + c.extendedInfo[2],
                                              QStringLiteral("Disk D: ") + c.extendedInfo[3],
                                              QStringLiteral("WinVer: ") + c.extendedInfo[0],
                                              QStringLiteral("ClientVer: ") + c.extendedInfo[1]}
                                      .join(u'\n'));
}

void TformMain::RedrawComputerList() {
    ComputerTable& computers = club_.computers();
    const int count = computers.count();
    // With no computers, or fewer rows than computers, the list is cleared along with the
    // selection, because the row ids no longer match.
    if (count == 0 || lvComps_->topLevelItemCount() < count) {
        lvComps_->clear();
        selection_.clear();
    }
    // When rows and computers match one to one, cells are refreshed in place, and row i shows
    // computers.at(i).
    if (lvComps_->topLevelItemCount() == count) {
        // Measuring a column reads every row: only a column that may have become too narrow is
        // measured, which keeps the tick of a large club short.
        QVector<bool> tooNarrow(int(std::size(kCompColumns)), false);
        for (int i = 0; i < count; ++i) {
            fillRow(lvComps_->topLevelItem(i), computers.at(i), tooNarrow);
        }
        for (int col = 0; col < tooNarrow.size(); ++col) {
            if (tooNarrow[col]) {
                growColumnToContents(*lvComps_, col);
            }
        }
        return;
    }
    // New rows carry the number only; their cells are filled at the next redraw.
    for (int i = 0; i < count; ++i) {
        const TComputer& c = computers.at(i);
        auto* row = new QTreeWidgetItem(lvComps_);
        row->setText(0, QString::number(c.number));
        row->setText(1, c.busy ? QString() : Translate(QStringLiteral("notBusy")));
        // The id at UserRole serves the selection. The link state at UserRole + 1 lets fillRow
        // tell when the icon must change.
        row->setData(0, Qt::UserRole, c.id);
        row->setData(0, Qt::UserRole + 1, c.linked);
        row->setIcon(0, linkIcon(c.linked));
    }
}

void TformMain::fillRow(QTreeWidgetItem* row, const TComputer& c, QVector<bool>& tooNarrow) {
    // For a free computer, or a busy one without a session, every cell after the first two stays
    // empty.
    QStringList cells(int(std::size(kCompColumns)));
    cells[0] = ComputerDisplayName(c);
    cells[1] = c.busy ? QString() : Translate(QStringLiteral("notBusy"));
    if (c.busy && c.session) {
        const TSession& s = *c.session;
        const SessionMoney m = club_.money(c);
        const TDateTime now = core_.gateway().ServerNow();
        cells[2] = club_.tariffTextOf(s);
        cells[3] = moneyCell(s, m);
        cells[4] = timeOfDayText(s.start);
        cells[5] = timeOfDayText(s.stop);
        // The distance to the end either way, as a time of day.
        cells[6] = timeOfDayText(TDateTime{SecondsOf(now - s.stop) / 86400.0});
        cells[7] = QString::number(s.printed);
        cells[8] = trafficText(s.traffic, core_.options());
        cells[9] = club_.clientName(s);
        cells[10] = s.description;
    }
    // Only changed cells are written, so the list does not flicker on every tick.
    const QFontMetrics metrics = lvComps_->fontMetrics();
    for (int col = 0; col < cells.size(); ++col) {
        if (row->text(col) != cells[col]) {
            row->setText(col, cells[col]);
            // The margins and the link icon of the first column, generously.
            const int room = lvComps_->columnWidth(col) - (col == 0 ? 2 * kIconRoom : kIconRoom);
            // Once flagged, a column stays flagged for the whole redraw; unchanged cells are never
            // measured.
            tooNarrow[col] = tooNarrow[col] || metrics.horizontalAdvance(cells[col]) > room;
        }
    }
    // The icon is rewritten when the link state changes or when the row has no icon yet.
    if (row->data(0, Qt::UserRole + 1).toBool() != c.linked || row->icon(0).isNull()) {
        row->setData(0, Qt::UserRole + 1, c.linked);
        row->setIcon(0, linkIcon(c.linked));
    }
}

void TformMain::refreshClockPanel() {
    const Gateway& gateway = core_.gateway();
    // Counts as live both with no connection at all and with the connection up; only a connection
    // that exists but is down is not live.
    const bool live = !gateway.hasConnection() || gateway.IsConnected();
    const bool manager = live && core_.isManager();
    for (QWidget* w : std::initializer_list<QWidget*>{dtpIntTime_, dtpIntDate_, butResetTime_}) {
        w->setEnabled(manager);
    }
    const QDateTime shown = live ? core_.serverClock().ServerNow().toQDateTime()
                                 : QDateTime(QDate(2003, 1, 1), QTime(0, 0));
    // Marks these writes as the program's own, so clockEdited does not send them back to the
    // server clock.
    fillingClock_ = true;
    dtpIntTime_->setTime(shown.time());
    dtpIntDate_->setDate(shown.date());
    fillingClock_ = false;
}

void TformMain::clockEdited() {
    if (fillingClock_) {
        return;
    }
    const QTime t = dtpIntTime_->time();
    // The time is rebuilt from hour, minute and second, so any milliseconds are dropped before the
    // clock is set.
    core_.serverClock().SetServerClock(TDateTime::fromQDateTime(
        QDateTime(dtpIntDate_->date(), QTime(t.hour(), t.minute(), t.second()))));
}

// Pauses or resumes the five-second core tick; tickRunning reports whether that timer is active.
void TformMain::setTickRunning(bool running) {
    if (running) {
        timerCompsList_->start();
    } else {
        timerCompsList_->stop();
    }
}

bool TformMain::tickRunning() const {
    return timerCompsList_->isActive();
}

}  // namespace zk

/*
 * Builds the options window: a topic tree on the left, each node carrying a page number, and on
 * the right of a splitter the settings pages stacked in one grid cell with only the chosen one
 * shown. Choosing a topic calls choose, which tells SettingsNavigation, stores the client options
 * when it says so, and shows the matching page with its columns widened. When no page has that
 * number, it shows the not-implemented label instead. A change follower passes outside changes
 * only to the current page of a visible window. Window size and splitter borders are restored on
 * construction and remembered on hide.
 */
#include "settings/frmBossOptions.h"

#include "core/OpenHelp.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"
#include "settings/frameClients.h"
#include "settings/frameComputers.h"
#include "settings/frameHardware.h"
#include "settings/frameOptions.h"
#include "settings/framePrinter.h"
#include "settings/frameRights.h"
#include "settings/frameSideline.h"
#include "settings/frameSound.h"
#include "settings/frameTarifs.h"
#include "settings/frameTraffic.h"
#include "settings/frameUsers.h"
#include "settings/frameZK3Client.h"

#include <QGridLayout>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>

namespace zk {

namespace {
// The first time it opens: room for the pages' lists, yet the desk still shows around it.
constexpr double kShareOfScreen = 0.8;
}  // namespace

TformBossOptions::TformBossOptions(ZKServerCore& core, TAccountSystem& accounts,
                                   Messenger& messenger, QWidget* parent)
    : QDialog(parent),
      messenger_(messenger),
      tree_(named(new QTreeWidget(this), "tvBossOptions")),
      lblNotImplemented_(named(new QLabel(this), "lblNotImplemented")),
      clientOptions_(new TframZK3Client(core, this)),
      placement_(core.registry(), QStringLiteral("formBossOptions")),
      follower_(
          core.gateway().changes(),
          // Not under a question or a window a page opened: that page is in the middle of a change.
          [this] { return onTop(*this); },
          [this](const QSet<QString>& parts) {
              for (SettingsPage* p : pages_) {
                  // Changes reach a page only while the window is visible and that page is
                  // navigation's current one.
                  if (isVisible() && p->PageNumber() == navigation_.current()) {
                      p->follow(parts);
                  }
              }
          }) {
    setObjectName(QStringLiteral("formBossOptions"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The nodes get no text here; showEvent captions them by index, relying on this same
    // kSettingsTopics order.
    for (const SettingsTopic& topic : kSettingsTopics) {
        auto* node = new QTreeWidgetItem(tree_);
        node->setData(0, Qt::UserRole, topic.page);
    }

    // clientOptions_ also sits in pages_, so it is shown like the others yet can still be stored
    // directly.
    pages_ = {new TframComputers(core, this),
              new TframUsers(core, messenger, this),
              new TframClients(core, accounts, messenger, this),
              new TframTarifs(core, this),
              new TframRights(core, this),
              new TframOptions(core, this),
              new TframeSound(core, this),
              new TframSideline(core, this),
              new TframePrinter(core, this),
              new TframHardware(core, this),
              new TframeTraffic(core, this),
              clientOptions_};
    // They hear of a change of page in the window's fixed order.
    const auto place = [](const SettingsPage* p) {
        // A page whose number is not in kShowPageOrder gets the end iterator and sorts last.
        return std::find(kShowPageOrder.begin(), kShowPageOrder.end(), p->PageNumber());
    };
    std::sort(pages_.begin(), pages_.end(),
              [&](const SettingsPage* a, const SettingsPage* b) { return place(a) < place(b); });

    auto* ok = named<QPushButton>(this, "butOk", QString());
    auto* help = named<QPushButton>(this, "butHelp", QString());
    ok->setDefault(true);
    // The pages share one place beside the topics; the operator may move the border.
    auto* pageArea = new QWidget(this);
    auto* pageStack = new QGridLayout(pageArea);
    pageStack->setContentsMargins(0, 0, 0, 0);
    // The label shares the pages' cell and is shown only when no page matches the choice.
    lblNotImplemented_->setAlignment(Qt::AlignCenter);
    pageStack->addWidget(lblNotImplemented_, 0, 0);
    for (SettingsPage* page : pages_) {
        pageStack->addWidget(page, 0, 0);
        // Every page starts hidden; ShowPage in choose decides which one shows.
        page->hide();
    }
    splitTopics_ = named(new QSplitter(Qt::Horizontal, this), "splitTopics");
    splitTopics_->addWidget(tree_);
    splitTopics_->addWidget(pageArea);
    splitTopics_->setStretchFactor(0, 0);
    splitTopics_->setStretchFactor(1, 1);
    // Starting widths for the topics and the pages; the restore below may replace them.
    splitTopics_->setSizes({180, 600});
    auto* grid = new QGridLayout(this);
    grid->addWidget(splitTopics_, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(ok);
    grid->addLayout(buttons, 1, 0);
    placement_.restore(*this, kShareOfScreen);
    placement_.restore(*splitTopics_);

    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (node) {
            choose(node->data(0, Qt::UserRole).toInt());
        }
    });
    // Close stores the client options before accepting.
    connect(ok, &QPushButton::clicked, this, [this] {
        clientOptions_->store();
        accept();
    });
    connect(help, &QPushButton::clicked, this, [this] {
        const QString topic = navigation_.helpTopic();
        // Help opens only when navigation has a topic for the current page.
        if (!topic.isEmpty()) {
            OpenHelp(messenger_, topic);
        }
    });
}

void TformBossOptions::showEvent(QShowEvent* event) {
    // The result is reset on each opening so that an earlier close by the button does not linger.
    setResult(QDialog::Rejected);
    setWindowTitle(Translate(QStringLiteral("mnuBossOptions")));
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        tree_->topLevelItem(i)->setText(0, Translate(QLatin1String(kSettingsTopics[i].captionKey)));
    }
    lblNotImplemented_->setText(Translate(QStringLiteral("lblNotImplemented")));
    findChild<QPushButton*>(QStringLiteral("butOk"))
        ->setText(Translate(QStringLiteral("butClose")));
    findChild<QPushButton*>(QStringLiteral("butHelp"))
        ->setText(Translate(QStringLiteral("subHelp")));
    QDialog::showEvent(event);
    // Tree signals are blocked so selecting the first node does not call choose; navigation is
    // reset and choose is then called once explicitly.
    const QSignalBlocker quiet(tree_);
    tree_->setCurrentItem(tree_->topLevelItem(0));
    navigation_ = SettingsNavigation();
    choose(kComputersPage);
}

void TformBossOptions::hideEvent(QHideEvent* event) {
    placement_.remember(*this);
    placement_.remember(*splitTopics_);
    QDialog::hideEvent(event);
}

void TformBossOptions::choose(int page) {
    // The client options are stored only when navigation.choose returns true.
    if (navigation_.choose(page)) {
        clientOptions_->store();
    }
    bool covered = false;
    for (SettingsPage* p : pages_) {
        // Every page gets ShowPage with the chosen number, in kShowPageOrder order.
        p->ShowPage(page);
        if (p->PageNumber() == page) {
            covered = true;
            // The chosen page's tree and table columns are widened to their contents each time it
            // is chosen.
            for (QTreeView* list : p->findChildren<QTreeView*>()) {
                growColumnsToContents(*list);
            }
            for (QTableView* table : p->findChildren<QTableView*>()) {
                growColumnsToContents(*table);
            }
        }
    }
    lblNotImplemented_->setVisible(!covered);
}

}  // namespace zk

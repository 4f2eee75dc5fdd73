#pragma once

#include "core/ChangeFollower.h"
#include "lang/WindowPlacement.h"
#include "settings/SettingsTopics.h"

#include <QDialog>
#include <QVector>

class QLabel;
class QSplitter;
class QTreeWidget;

namespace zk {

class Messenger;
class SettingsPage;
class TAccountSystem;
class TframZK3Client;
class ZKServerCore;

// The management's settings: a tree of topics and the page of the chosen one. The window stores
// nothing itself; every page stores its changes as they are made. While it is open, the page
// shown follows what the database announces as changed (SettingsPage::follow).
class TformBossOptions : public QDialog {
    Q_OBJECT
public:
    TformBossOptions(ZKServerCore& core, TAccountSystem& accounts, Messenger& messenger,
                     QWidget* parent = nullptr);

    int currentPage() const { return navigation_.current(); }
    // What the page shown follows of the database's announcements.
    const ChangeFollower& follower() const { return follower_; }
    // The pages that exist, in the order they hear of a change of page.
    const QVector<SettingsPage*>& pages() const { return pages_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void choose(int page);

    Messenger& messenger_;
    SettingsNavigation navigation_;
    QTreeWidget* tree_;
    QLabel* lblNotImplemented_;
    TframZK3Client* clientOptions_;
    WindowPlacement placement_;
    QSplitter* splitTopics_ = nullptr;
    QVector<SettingsPage*> pages_;
    ChangeFollower follower_;
};

}  // namespace zk

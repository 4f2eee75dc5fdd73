#pragma once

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
// nothing itself; every page stores its changes as they are made.
class TformBossOptions : public QDialog {
    Q_OBJECT
public:
    TformBossOptions(ZKServerCore& core, TAccountSystem& accounts, Messenger& messenger,
                     QWidget* parent = nullptr);

    int currentPage() const { return navigation_.current(); }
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
};

}  // namespace zk

#pragma once

#include <QDialog>

class QProgressBar;
class QTreeWidget;

namespace zk {

class ClientLink;
class TClub;
class ZKServerCore;

// Which club computers run the club client, in which version; stops or uninstalls clients.
class TformRemoteManage : public QDialog {
    Q_OBJECT
public:
    TformRemoteManage(ZKServerCore& core, TClub& club, ClientLink& link, QWidget* parent = nullptr);

    void update();
    void redraw();
    void sendToSelected(const QString& body);
    QTreeWidget* clients() const { return lvClients_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    ZKServerCore& core_;
    TClub& club_;
    ClientLink& link_;
    QTreeWidget* lvClients_;
    QProgressBar* pb_;
};

}  // namespace zk

/*
 * A dialog listing each club computer with its client version and Windows version, marking those
 * without a link or with a client other than kClientVersion. Update pings every computer and asks
 * for its extended info, then redraws the list from what the computers hold; the action buttons
 * send a command to every computer whose display name matches a selected row. A manager sees the
 * dialog with its actions disabled and a notice instead of the automatic update.
 */
#include "link/frmRemoteManage.h"

#include "base/zkcommon.h"
#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"
#include "link/ClientLink.h"
#include "protocol/Wire.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

namespace zk {
namespace {

// The client version this server was built with; other versions are marked.
const QString kClientVersion = QStringLiteral("3.7.2103.0");

}  // namespace

TformRemoteManage::TformRemoteManage(ZKServerCore& core, TClub& club, ClientLink& link,
                                     QWidget* parent)
    : QDialog(parent),
      core_(core),
      club_(club),
      link_(link),
      lvClients_(new QTreeWidget(this)),
      pb_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("formRemoteManage"));
    setWindowTitle(QStringLiteral("Remote manage ZK3 Clients"));
    lvClients_->setObjectName(QStringLiteral("lvClients"));
    lvClients_->setRootIsDecorated(false);
    lvClients_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvClients_->setHeaderLabels({QStringLiteral("Computer"), QStringLiteral("ZK3Client ver"),
                                 QStringLiteral("Windows version"), QStringLiteral("Comment")});
    lvClients_->setColumnWidth(0, 60);
    lvClients_->setColumnWidth(1, 85);
    lvClients_->setColumnWidth(2, 160);
    pb_->setObjectName(QStringLiteral("pb"));
    pb_->setRange(0, 100);
    auto* butUpdate = named<QPushButton>(this, "butUpdate", Translate(QStringLiteral("Update")));
    auto* butUninstall = named<QPushButton>(this, "butUninstall", QStringLiteral("Uninstall"));
    auto* butClientStop = named<QPushButton>(this, "butClientStop", QStringLiteral("Stop client"));
    auto* butInstall = named<QPushButton>(this, "butInstall", QStringLiteral("Install"));
    auto* butHelp = named<QPushButton>(this, "butHelp", Translate(QStringLiteral("subHelp")));
    auto* butOK = named<QPushButton>(this, "butOK", QStringLiteral("OK"));
    // Install and help stay off; update, uninstall and stop client are off only on a manager's
    // desk.
    butInstall->setEnabled(false);
    butHelp->setEnabled(false);
    for (QPushButton* b : {butUpdate, butUninstall, butClientStop}) {
        b->setEnabled(!core_.isManager());
    }
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {butUpdate, butUninstall, butClientStop, butInstall, butHelp, butOK}) {
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvClients_);
    layout->addWidget(pb_);
    layout->addLayout(buttons);
    connect(butUpdate, &QPushButton::clicked, this, &TformRemoteManage::update);
    connect(butUninstall, &QPushButton::clicked, this,
            [this] { sendToSelected(wire::kUninstall); });
    connect(butClientStop, &QPushButton::clicked, this,
            [this] { sendToSelected(wire::kCloseClient); });
    connect(butOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TformRemoteManage::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Waits 700 ms after the dialog is shown, then either tells the manager how to use it or runs
    // a first update.
    QTimer::singleShot(700, this, [this] {
        if (core_.isManager()) {
            if (ServerUi* ui = core_.ui()) {
                ui->showNotice(Translate(QStringLiteral("fnRemoteClientsManageHowTo")), false,
                               false);
            }
        } else {
            update();
        }
    });
}

void TformRemoteManage::update() {
    lvClients_->clear();
    for (int i = 0; i < club_.computers().count(); ++i) {
        const QString& ip = club_.computers().at(i).ip;
        // Three pings of 0 per computer, followed by a request for extended info.
        for (int ping = 0; ping < 3; ++ping) {
            link_.SendToClient(ip, wire::assign(wire::kPing) + u'0');
        }
        link_.SendToClient(ip, wire::kGetExtendedInfo);
    }
    // Fills the bar in 25 steps of 4, sleeping 7 ms each, about 175 ms in all, before drawing.
    for (int step = 4; step <= 100; step += 4) {
        pb_->setValue(step);
        QThread::msleep(7);
    }
    redraw();
}

void TformRemoteManage::redraw() {
    lvClients_->clear();
    // Without a database connection the list stays empty.
    if (!core_.gateway().IsConnected()) {
        return;
    }
    for (int i = 0; i < club_.computers().count(); ++i) {
        const TComputer& c = club_.computers().at(i);
        // Index 1 of extendedInfo fills the client column and index 0 the Windows column.
        const QString& client = c.extendedInfo[1];
        QString comment;
        // An unlinked computer or a client of "..." is marked as having no link or no client; a
        // matching version gets no comment.
        if (!c.linked || client == QLatin1String("...")) {
            comment = Translate(QStringLiteral("NoLinkOrNoClient"));
        } else if (client != kClientVersion) {
            comment = Translate(QStringLiteral("DiffClientAndServer"));
        }
        // One row per computer, in club order.
        new QTreeWidgetItem(lvClients_,
                            {ComputerDisplayName(c), client, c.extendedInfo[0], comment});
    }
}

void TformRemoteManage::sendToSelected(const QString& body) {
    for (QTreeWidgetItem* row : lvClients_->selectedItems()) {
        for (int i = 0; i < club_.computers().count(); ++i) {
            const TComputer& c = club_.computers().at(i);
            // Rows are matched by display name, so every computer sharing a selected row's name
            // receives the command.
            if (ComputerDisplayName(c) == row->text(0)) {
                link_.SendToClient(c.ip, body);
            }
        }
    }
    // Redraws from stored info only; no new answers are asked for.
    redraw();
}

}  // namespace zk

/*
 * Logon dialog. Each show translates the captions, fills the user and server lists from the core's
 * LogonMemory, and clears the password. Logon passes the three entered texts to the core's
 * tryLogon inside guarded and accepts only when that reports a connection; otherwise the dialog
 * stays open for another try. The server box can be edited only while the other-server box is
 * ticked.
 */
#include "console/frmLogon.h"

#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zk {
TformLogon::TformLogon(ZKServerCore& core, QWidget* parent)
    : QDialog(parent),
      core_(core),
      labelUser_(named(new QLabel(this), "labelUser")),
      labelPassword_(named(new QLabel(this), "labelPassword")),
      labelServer_(named(new QLabel(this), "labelServer")),
      cmbUser_(named(new QComboBox(this), "cmbUser")),
      editPass_(named(new QLineEdit(this), "editPass")),
      cmbServer_(named(new QComboBox(this), "cmbServer")),
      cbOtherServer_(named(new QCheckBox(this), "cbOtherServer")),
      butLogon_(named(new QPushButton(this), "butLogon")),
      butCancel_(named(new QPushButton(this), "butCancel")) {
    setObjectName(QStringLiteral("formLogon"));
    cmbUser_->setEditable(true);
    cmbServer_->setEditable(true);
    // Disabled until cbOtherServer_ is ticked, so by default the remembered server is used.
    cmbServer_->setEnabled(false);
    editPass_->setEchoMode(QLineEdit::Password);
    butLogon_->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(labelUser_, cmbUser_);
    form->addRow(labelPassword_, editPass_);
    form->addRow(labelServer_, cmbServer_);
    form->addRow(nullptr, cbOtherServer_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow(butLogon_, butCancel_));

    connect(butLogon_, &QPushButton::clicked, this, &TformLogon::logon);
    connect(butCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbOtherServer_, &QCheckBox::toggled, this, &TformLogon::otherServerToggled);
}

void TformLogon::showEvent(QShowEvent* event) {
    setResult(QDialog::Rejected);
    setWindowTitle(Translate(QStringLiteral("formLogonCaption")));
    for (QWidget* w : std::initializer_list<QWidget*>{labelUser_, labelPassword_, labelServer_}) {
        static_cast<QLabel*>(w)->setText(Translate(w->objectName()));
    }
    cbOtherServer_->setText(Translate(QStringLiteral("cbOtherServer")));
    butLogon_->setText(Translate(QStringLiteral("butLogon")));
    butCancel_->setText(Translate(QStringLiteral("butCancel")));

    LogonMemory& memory = core_.logonMemory();
    // Called before users() and servers() are read.
    memory.prepare();
    cmbUser_->clear();
    cmbUser_->addItems(memory.users());
    // Index 0 is the first remembered entry; with an empty list the box stays empty.
    cmbUser_->setCurrentIndex(0);
    cmbServer_->clear();
    cmbServer_->addItems(memory.servers());
    cmbServer_->setCurrentIndex(0);
    // With no remembered server, the edit text gets a fixed default, so a logon always has a
    // server text.
    if (cmbServer_->currentText().isEmpty()) {
        cmbServer_->setEditText(QStringLiteral("127.0.0.1"));
    }
    editPass_->clear();
    QDialog::showEvent(event);
    // Focus is set after the base showEvent, so it lands on the visible password field.
    editPass_->setFocus();
}

void TformLogon::otherServerToggled(bool on) {
    cmbServer_->setEnabled(on);
    if (on) {
        cmbServer_->setFocus();
    }
}

void TformLogon::logon() {
    const LogonFields fields{cmbUser_->currentText(), editPass_->text(), cmbServer_->currentText()};
    bool connected = false;
    // connected stays false unless tryLogon returned true inside guarded.
    core_.guarded([&] { connected = core_.tryLogon(fields); });
    if (connected) {
        // The password is also cleared on success, so it does not stay in the widget after the
        // dialog closes.
        editPass_->clear();
        accept();
    }
}

}  // namespace zk

/*
 * Ends the session on one computer and re-reads that computer from the club every second. refresh
 * is the one place that reads the session. When the computer is no longer busy or has no session,
 * refresh stops the timer and rejects. OK runs one last refresh before accepting, so the bill,
 * result and action texts that callers read through the getters match the moment of acceptance.
 */
#include "console/frmCompStop.h"

#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace zk {
TformCompStop::TformCompStop(ZKServerCore& core, TClub& club, int computerId, QWidget* parent)
    : QDialog(parent),
      core_(core),
      club_(club),
      computerId_(computerId),
      editClient_(named(new QLineEdit(this), "editClient")),
      editTarif_(named(new QLineEdit(this), "editTarif")),
      dtpStart_(named(new QDateTimeEdit(this), "dtpStart")),
      dtpStop_(named(new QDateTimeEdit(this), "dtpStop")),
      memoBill_(named(new QPlainTextEdit(this), "memoBill")),
      lblCompStopAction_(named(new QLabel(this), "lblCompStopAction")),
      editResult_(named(new QLineEdit(this), "editResult")),
      butOk_(named(new QPushButton(QStringLiteral("OK"), this), "butOk")),
      butCancel_(named(new QPushButton(this), "butCancel")),
      timer_(named(new QTimer(this), "timerStop")) {
    setObjectName(QStringLiteral("formCompStop"));
    // Client, tariff and times are display only.
    for (QWidget* w :
         std::initializer_list<QWidget*>{editClient_, editTarif_, dtpStart_, dtpStop_}) {
        w->setEnabled(false);
    }
    for (QDateTimeEdit* picker : {dtpStart_, dtpStop_}) {
        picker->setDisplayFormat(QStringLiteral("d MMMM HH:mm:ss"));
    }
    memoBill_->setReadOnly(true);
    editResult_->setReadOnly(true);
    butOk_->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(Translate(QStringLiteral("Client")), editClient_);
    form->addRow(Translate(QStringLiteral("Tarif")), editTarif_);
    form->addRow(Translate(QStringLiteral("lblStartDate")), dtpStart_);
    form->addRow(Translate(QStringLiteral("lblEndDate")), dtpStop_);
    form->addRow(Translate(QStringLiteral("lblSummaryBill")), memoBill_);
    form->addRow(lblCompStopAction_, editResult_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow(butOk_, butCancel_));

    connect(timer_, &QTimer::timeout, this, &TformCompStop::refresh);
    connect(butOk_, &QPushButton::clicked, this, &TformCompStop::tryAccept);
    connect(butCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TformCompStop::showEvent(QShowEvent* event) {
    setResult(QDialog::Rejected);
    butCancel_->setText(Translate(QStringLiteral("butCancel")));
    QDialog::showEvent(event);
    // The timer starts before the first refresh. If the session is already gone, refresh's stop
    // and reject then come last and are not undone.
    timer_->start(1000);
    refresh();
}

void TformCompStop::refresh() {
    // The computer is looked up by id on every call, so a session ended elsewhere is noticed
    // within a second.
    const TComputer& c = club_.ComputersGetIndex(computerId_);
    if (!c.busy || !c.session) {
        timer_->stop();
        reject();
        return;
    }
    const TSession& s = *c.session;
    setWindowTitle(Translate(QStringLiteral("formCompStopCaption")) + QStringLiteral(" >> ") +
                   ComputerDisplayName(c));
    editClient_->setText(club_.clientName(s));
    editTarif_->setText(club_.tariffTextOf(s));
    dtpStart_->setDateTime(s.start.toQDateTime());
    // The end time shown is the server's current time, as if the session ended now.
    dtpStop_->setDateTime(core_.gateway().ServerNow().toQDateTime());
    memoBill_->setPlainText(club_.billLines(c).join(u'\n'));
    const SessionMoney m = club_.money(c);
    // A zero or positive balance is money handed back; a negative one is collected and shown
    // without its sign. For example, -150 shows 150 under the CompStopActionMoneyGet caption.
    const bool back = m.balance >= 0;
    lblCompStopAction_->setText(Translate(back ? QStringLiteral("CompStopActionMoneyBack")
                                               : QStringLiteral("CompStopActionMoneyGet")));
    // The amount is followed by the currency text from the options.
    editResult_->setText(moneyText(back ? m.balance : -m.balance) + u' ' +
                         core_.options().Currency);
}

QString TformCompStop::billText() const {
    return memoBill_->toPlainText();
}

QString TformCompStop::resultText() const {
    return editResult_->text();
}

QString TformCompStop::actionText() const {
    return lblCompStopAction_->text();
}

void TformCompStop::tryAccept() {
    // Refreshes so the texts the caller reads after OK are current, and so a session that has just
    // ended is caught.
    refresh();
    const TComputer& c = club_.ComputersGetIndex(computerId_);
    if (!c.busy || !c.session) {
        return;  // the refresh has closed the dialog
    }
    // The timer stops before accept, so no refresh rewrites the texts after the dialog has closed.
    timer_->stop();
    accept();
}

}  // namespace zk

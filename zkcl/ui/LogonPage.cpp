/*
 * Builds the customer's logon form and turns what is typed into it into logOn or cancel signals.
 * The constructor lays out the fields and wires the logon button and Return in any field to
 * submit. render sets the security-code row and the failure text from the engine's view. begin
 * resets the form for the next customer. submit reads the password and code, then clears both
 * before anything else, so neither stays in the form after a submit, whether or not a request goes
 * out.
 */
#include "ui/LogonPage.h"

#include "ui/PlainLabel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zk::cl {

LogonPage::LogonPage(const ClientTexts& texts, QWidget* parent)
    : QWidget(parent),
      texts_(texts),
      lblCode_(plainLabel(QStringLiteral("lblCode"), this)),
      edLogin_(new QLineEdit(this)),
      edPassword_(new QLineEdit(this)),
      edCode_(new QLineEdit(this)),
      lblFailure_(plainLabel(QStringLiteral("lblFailure"), this)),
      butLogon_(new QPushButton(texts.logOn, this)) {
    setObjectName(QStringLiteral("frmLogon"));
    setAttribute(Qt::WA_StyledBackground);
    edLogin_->setObjectName(QStringLiteral("edLogin"));
    edPassword_->setObjectName(QStringLiteral("edPassword"));
    edPassword_->setEchoMode(QLineEdit::Password);
    edCode_->setObjectName(QStringLiteral("edCode"));
    // The security code is masked like the password.
    edCode_->setEchoMode(QLineEdit::Password);
    lblFailure_->setWordWrap(true);
    butLogon_->setObjectName(QStringLiteral("butLogon"));
    butLogon_->setDefault(true);
    auto* butCancel = new QPushButton(texts.cancel, this);
    butCancel->setObjectName(QStringLiteral("butCancel"));

    auto* title = plainLabel(QStringLiteral("lblLogonTitle"), this, texts.logonTitle);
    auto* form = new QFormLayout;
    form->addRow(texts.nameOrNumber, edLogin_);
    form->addRow(texts.password, edPassword_);
    form->addRow(lblCode_, edCode_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(butLogon_);
    buttons->addWidget(butCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addWidget(lblFailure_);
    layout->addLayout(buttons);

    connect(butLogon_, &QPushButton::clicked, this, &LogonPage::submit);
    // Return in any of the three fields submits, just as the logon button does.
    for (QLineEdit* edit : {edLogin_, edPassword_, edCode_}) {
        connect(edit, &QLineEdit::returnPressed, this, &LogonPage::submit);
    }
    connect(butCancel, &QPushButton::clicked, this, &LogonPage::cancel);
}

void LogonPage::render(const ClientView& view) {
    // A codeNumber of 0 or less hides the code row. A codeNumber of 3 shows the code label filled
    // with 3, and shows its field.
    const bool askCode = view.codeNumber > 0;
    lblCode_->setText(texts_.code.arg(view.codeNumber));
    lblCode_->setVisible(askCode);
    edCode_->setVisible(askCode);
    // A slash refusal wins over the server's failure text. When neither is set, the text already
    // shown stays; only begin and submit clear it.
    if (view.slashRefused) {
        lblFailure_->setText(texts_.slashRefused);
    } else if (!view.failure.isEmpty()) {
        lblFailure_->setText(view.failure);
    }
}

void LogonPage::begin() {
    edLogin_->clear();
    edPassword_->clear();
    edCode_->clear();
    lblFailure_->clear();
    edLogin_->setFocus();
}

void LogonPage::submit() {
    const QString name = edLogin_->text().trimmed();
    const QString password = edPassword_->text();
    // A hidden code field sends an empty code, whatever it holds.
    const QString code = edCode_->isVisible() ? edCode_->text().trimmed() : QString();
    edPassword_->clear();
    edCode_->clear();
    // An empty name sends nothing and puts the cursor back in the name field; the password typed
    // has already been cleared.
    if (name.isEmpty()) {
        edLogin_->setFocus();
        return;
    }
    lblFailure_->clear();
    // The cursor waits in the password field, so after a refusal only the password needs typing
    // again.
    edPassword_->setFocus();
    Q_EMIT logOn(name, password, code);
}

}  // namespace zk::cl

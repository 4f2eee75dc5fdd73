/*
 * A single reusable dialog: the caller sets the text and the offer flag, shows it, then reads
 * dontShowAgainTicked. Translated texts and the checkbox are set up in showEvent on every showing.
 * The box is then placed over its parent or over the primary screen.
 */
#include "lang/frmZKMessageBox.h"

#include "lang/ZKlangutils.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zk {

TformZKMessageBox::TformZKMessageBox(QWidget* parent)
    : QDialog(parent),
      lblReadThis_(new QLabel(this)),
      memoInfo_(new QPlainTextEdit(this)),
      cbNotShowAgain_(new QCheckBox(this)),
      butOk_(new QPushButton(QStringLiteral("OK"), this)) {
    // The object names match the translation keys read in showEvent.
    setObjectName(QStringLiteral("formZKMessageBox"));
    lblReadThis_->setObjectName(QStringLiteral("lblReadThis"));
    memoInfo_->setObjectName(QStringLiteral("memoInfo"));
    cbNotShowAgain_->setObjectName(QStringLiteral("cbNotShowAgain"));
    butOk_->setObjectName(QStringLiteral("butOk"));
    memoInfo_->setReadOnly(true);
    butOk_->setDefault(true);
    resize(322, 205);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblReadThis_);
    layout->addWidget(memoInfo_);
    layout->addWidget(cbNotShowAgain_);
    layout->addWidget(butOk_, 0, Qt::AlignRight);
    // The result carries no meaning; OK and Escape both simply close the box.
    connect(butOk_, &QPushButton::clicked, this, &QDialog::reject);
}

void TformZKMessageBox::setText(const QString& text) {
    memoInfo_->setPlainText(text);
}

QString TformZKMessageBox::text() const {
    return memoInfo_->toPlainText();
}

bool TformZKMessageBox::dontShowAgainTicked() const {
    // False whenever the box was not offered, even if the checkbox was ticked during an earlier
    // showing.
    return offerDontShowAgain_ && cbNotShowAgain_->isChecked();
}

void TformZKMessageBox::showEvent(QShowEvent* event) {
    setWindowTitle(Translate(QStringLiteral("formZKMessageBoxCaption")));
    lblReadThis_->setText(Translate(QStringLiteral("lblReadThis")));
    cbNotShowAgain_->setText(Translate(QStringLiteral("cbNotShowAgain")));
    cbNotShowAgain_->setVisible(offerDontShowAgain_);
    // The checkbox starts unticked each time the box appears, so an earlier answer never carries
    // over.
    cbNotShowAgain_->setChecked(false);
    memoInfo_->setFixedHeight(offerDontShowAgain_ ? 121 : 139);
    // Positioning comes after the base showEvent. With no parent widget, the box is centred on the
    // primary screen even when centredOnScreen_ is not set.
    QDialog::showEvent(event);
    const QWidget* anchor = parentWidget();
    if (centredOnScreen_ || !anchor) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
    } else {
        move(anchor->geometry().center() - rect().center());
    }
}

}  // namespace zk

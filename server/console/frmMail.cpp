/*
 * Lays out the mail window's controls on a grid and captions its buttons from their object names
 * at each show. Escape closes it with Accepted.
 */
#include "console/frmMail.h"

#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>

namespace zk {

TformMail::TformMail(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("formMail"));
    auto* grid = new QGridLayout(this);
    // The message list spans three rows of the first column, beside the message, the combo box and
    // the answer.
    grid->addWidget(named(new QListWidget(this), "lbMessaged"), 0, 0, 3, 1);
    grid->addWidget(named(new QPlainTextEdit(this), "memoMessage"), 0, 1, 1, 2);
    grid->addWidget(named(new QComboBox(this), "ComboBox1"), 1, 1, 1, 2);
    grid->addWidget(named(new QPlainTextEdit(this), "memoAnswer"), 2, 1, 1, 2);
    grid->addWidget(named(new QCheckBox(this), "cbOnlyUnread"), 3, 0);
    int column = 0;
    // The four buttons fill columns 0 to 3 of row 4 in the listed order.
    for (const char* name : {"butMarkAsRead", "butSend", "butClose", "butHelp"}) {
        grid->addWidget(named(new QPushButton(this), name), 4, column++);
    }
}

void TformMail::showEvent(QShowEvent* event) {
    setWindowTitle(Translate(QStringLiteral("formMailCaption")));
    // The check box is included, since QCheckBox is a QAbstractButton.
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        b->setText(Translate(b->objectName()));
    }
    QDialog::showEvent(event);
}

void TformMail::keyPressEvent(QKeyEvent* event) {
    // Escape accepts instead of the default reject, so the dialog returns Accepted.
    if (event->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace zk

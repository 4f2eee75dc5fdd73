/*
 * Helpers shared by the server's dialogs: translating controls by object name, checking for a
 * modal window above a window, and building the right-aligned OK/Cancel row.
 */
#include "lang/DialogParts.h"

#include "lang/ZKlangutils.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>

namespace zk {

void translateByName(QWidget* root) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->objectName().isEmpty()) {
            label->setText(Translate(label->objectName()));
        }
    }
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!button->objectName().isEmpty()) {
            button->setText(Translate(button->objectName()));
        }
    }
    for (QGroupBox* group : root->findChildren<QGroupBox*>()) {
        group->setTitle(Translate(group->objectName()));
    }
}

bool onTop(const QWidget& window) {
    const QWidget* modal = QApplication::activeModalWidget();
    // Also true when no modal window is open at all.
    return !modal || modal == &window;
}

QBoxLayout* buttonRow(QPushButton* ok, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    // The stretch comes first, so the buttons sit at the right end of the row.
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QBoxLayout* okCancelRow(QWidget* dialog, QPushButton** ok, QPushButton** cancel) {
    *ok = named(new QPushButton(QStringLiteral("OK"), dialog), "butOk");
    *cancel = named(new QPushButton(Translate(QStringLiteral("butCancel")), dialog), "butCancel");
    (*ok)->setDefault(true);
    QBoxLayout* row = buttonRow(*ok, *cancel);
    if (auto* d = qobject_cast<QDialog*>(dialog)) {
        QObject::connect(*cancel, &QPushButton::clicked, d, &QDialog::reject);
    }
    return row;
}

}  // namespace zk

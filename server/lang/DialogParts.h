#pragma once

#include <QAbstractItemModel>
#include <QBoxLayout>
#include <QPushButton>
#include <QString>

namespace zk {

// Names a control after its component name, which is also how tests and translations find it.
template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A button named after its component name.
template <class Button>
Button* named(QWidget* parent, const char* name, const QString& caption) {
    return named(new Button(caption, parent), name);
}

// Gives every named label, button and group box below `root` the translated text of its
// component name; controls without a name keep their text.
void translateByName(QWidget* root);

// Each shown column of a list or table grows to what it shows. None shrinks, so a width the
// operator chose stays.
template <class View>
void growColumnToContents(View& view, int column) {
    if (view.isColumnHidden(column)) {
        return;
    }
    const int chosen = view.columnWidth(column);
    view.resizeColumnToContents(column);
    if (view.columnWidth(column) < chosen) {
        view.setColumnWidth(column, chosen);
    }
}

template <class View>
void growColumnsToContents(View& view) {
    const int columns = view.model() ? view.model()->columnCount() : 0;
    for (int i = 0; i < columns; ++i) {
        growColumnToContents(view, i);
    }
}

// Whether no other window waits for the operator above this one, such as a question or a dialog
// it opened: what it shows may then be read anew under him.
bool onTop(const QWidget& window);

// The row of buttons a dialog ends with, pushed to the right.
QBoxLayout* buttonRow(QPushButton* ok, QPushButton* cancel);
// The OK and Cancel row every small dialog ends with; OK is the default button.
QBoxLayout* okCancelRow(QWidget* dialog, QPushButton** ok, QPushButton** cancel);

}  // namespace zk

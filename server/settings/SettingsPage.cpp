/*
 * Decides whether a page reloads when the database reports changed parts, refreshing only a page
 * that shows an affected part and holding back while the operator types in one of its fields.
 */
#include "settings/SettingsPage.h"

#include "core/ChangeFollower.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

namespace zk {

void SettingsPage::follow(const QSet<QString>& parts) {
    const QStringList own = shownParts();
    // kEverything refreshes a shown page whatever parts it lists.
    const bool shown = parts.contains(ChangeFollower::kEverything) ||
                       std::any_of(own.begin(), own.end(),
                                   [&](const QString& part) { return parts.contains(part); });
    if (shown && !hasUnsavedEdits()) {
        refresh();
    }
}

bool SettingsPage::hasUnsavedEdits() const {
    QWidget* focus = QApplication::focusWidget();
    // No focus, or focus outside this page, means no edit is in progress here.
    if (!focus || !isAncestorOf(focus)) {
        return false;
    }
    // A cell being typed in has its editor, one of these, inside the list.
    if (const auto* line = qobject_cast<const QLineEdit*>(focus)) {
        return !line->isReadOnly();
    }
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(focus)) {
        return !text->isReadOnly();
    }
    // A focused spin box counts as an edit in progress whatever its state.
    return qobject_cast<const QAbstractSpinBox*>(focus) != nullptr;
}

}  // namespace zk

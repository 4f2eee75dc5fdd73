#pragma once

#include "settings/SettingsTopics.h"

#include <QSet>
#include <QStringList>
#include <QWidget>

namespace zk {

// A page of the settings window. Every page hears of every change of page and shows itself
// exactly when the number is its own, reading what it shows each time it appears.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    SettingsPage(int pageNumber, QWidget* parent) : QWidget(parent), pageNumber_(pageNumber) {}

    int PageNumber() const { return pageNumber_; }
    void ShowPage(int pageNumber) {
        setVisible(pageNumber == pageNumber_);
        if (pageNumber == pageNumber_) {
            refresh();
        }
    }
    // The parts of the club the database announced as changed: a page that shows one of them
    // reads and shows what is stored now, unless the operator has edits on it that are not
    // stored yet. Those stay, and their write is refused when what they change changed.
    void follow(const QSet<QString>& parts);

protected:
    // Reads the page's data and sets its captions.
    virtual void refresh() = 0;
    // The parts of the club the page shows, as the database names them (changed::k...).
    virtual QStringList shownParts() const = 0;
    // Whether the operator has edits on the page that are not stored yet: by default while he
    // types in one of its fields, which the page stores as he types.
    virtual bool hasUnsavedEdits() const;

private:
    int pageNumber_;
};

}  // namespace zk

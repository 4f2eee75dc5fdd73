#pragma once

#include "settings/SettingsTopics.h"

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

protected:
    // Reads the page's data and sets its captions.
    virtual void refresh() = 0;

private:
    int pageNumber_;
};

}  // namespace zk

#pragma once

#include "core/ClientView.h"
#include "ui/ClientTexts.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace zk::cl {

// A small window in the corner of the main screen during a session: the time, the bill the
// server sent and, for a session the customer ordered here, the button that stops it.
class SessionPanel : public QWidget {
    Q_OBJECT
public:
    explicit SessionPanel(const ClientTexts& texts);

    void render(const ClientView& view, const QDateTime& now);
    void place();

Q_SIGNALS:
    void stop();

private:
    const ClientTexts& texts_;
    QLabel* lblTime_;
    QLabel* lblBill_;
    QLabel* lblClosing_;
    QPushButton* butStop_;
};

}  // namespace zk::cl

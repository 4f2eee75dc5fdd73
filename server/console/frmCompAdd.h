/*
 * Declares the dialog that asks for an amount to add to one computer's session, keyed by computer
 * id. It holds a money model, the two line edits, the typing cleaner and the session watch.
 */
#pragma once

#include "console/CompAddModel.h"

#include <QDialog>

class QLineEdit;

namespace zk {

class MoneyTyping;
class SessionWatch;
class TClub;
class ZKServerCore;

// Adds money to the running session of one computer.
class TformCompAdd : public QDialog {
    Q_OBJECT
public:
    TformCompAdd(ZKServerCore& core, TClub& club, int computerId, QWidget* parent = nullptr);
    // Read by the caller after exec returns Accepted. It is the model's amount for the last text
    // in the money field.
    double sum() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void tryAccept();

    ZKServerCore& core_;
    TClub& club_;
    int computerId_;
    CompAddModel model_;
    QLineEdit* editComputer_;
    QLineEdit* editMoney_;
    MoneyTyping* typing_;
    SessionWatch* watch_;
};

}  // namespace zk

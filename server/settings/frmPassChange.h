#pragma once

#include "settings/OwnPasswordChange.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zk {

class ZKServerCore;

// The logged-on operator changes his own password; the database checks the old one.
class TformPassChange : public QDialog {
    Q_OBJECT
public:
    explicit TformPassChange(ZKServerCore& core, QWidget* parent = nullptr);

    // Sends the change; the dialog closes afterwards even when the database refused it, whose
    // reason the operator has been shown.
    void changePassword();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ZKServerCore& core_;
    OwnPasswordChange change_;
    QLineEdit* editOldPass_;
    QLineEdit* editNewPass_;
    QLineEdit* editRepeatPass_;
    QPushButton* butOk_;
    QPushButton* butCancel_;
};

}  // namespace zk

/*
 * Declares the logon dialog. Callers construct it with the core and run it; acceptance means
 * tryLogon reported a connection.
 */
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zk {

class ZKServerCore;

// The logon dialog: the operator's own database login opens the connection.
class TformLogon : public QDialog {
    Q_OBJECT
public:
    explicit TformLogon(ZKServerCore& core, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void logon();
    void otherServerToggled(bool on);

    // Supplies the remembered users and servers, and makes the logon attempt.
    ZKServerCore& core_;
    QLabel* labelUser_;
    QLabel* labelPassword_;
    QLabel* labelServer_;
    QComboBox* cmbUser_;
    QLineEdit* editPass_;
    QComboBox* cmbServer_;
    QCheckBox* cbOtherServer_;
    QPushButton* butLogon_;
    QPushButton* butCancel_;
};

}  // namespace zk

#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace zk {

class Messenger;
class SidelineSaleModel;

// Sells one item of the goods catalogue at the desk: the operator picks it in the list or by its
// code, sets the quantity and presses sell, which closes the dialog with OK. What the dialog
// shows and allows comes from the model; the caller records the sale after OK.
class TformSideline : public QDialog {
    Q_OBJECT
public:
    TformSideline(SidelineSaleModel& model, Messenger& messenger, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillList();
    void showChoice();
    void trySell();
    void explainRefusal();

    SidelineSaleModel& model_;
    Messenger& messenger_;
    QTreeWidget* lvSideline_;
    QLineEdit* editFilterCode_;
    QSpinBox* seQuantity_;
    QLineEdit* editMoney_;
    QPushButton* butSel_;
};

}  // namespace zk

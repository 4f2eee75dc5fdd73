#pragma once

#include "accounts/InputSummModel.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zk {

class Messenger;
class ZKServerCore;

// Asks for the sum of a top-up or of a pay-back and holds it to the model's limits; the caller
// moves the money once the dialog ends with OK.
class TformInputSumm : public QDialog {
    Q_OBJECT
public:
    TformInputSumm(ZKServerCore& core, Messenger& messenger, InputSummModel model,
                   QWidget* parent = nullptr);

    double amount() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void tryClose();

    ZKServerCore& core_;
    Messenger& messenger_;
    InputSummModel model_;
    QLineEdit* editSumma_;
    QPushButton* butOK_;
};

}  // namespace zk

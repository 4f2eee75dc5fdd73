#pragma once

#include "console/CompStartModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTimeEdit;
class QTimer;

namespace zk {

class MoneyTyping;
class TClub;
struct TDateTime;
class ZKServerCore;

// Sells time on one free computer: by sum, by duration, as a packet, or post-paid. What it
// decides lives in CompStartModel; the dialog shows the model and forwards the operator's input.
class TformCompStart : public QDialog {
    Q_OBJECT
public:
    TformCompStart(ZKServerCore& core, TClub& club, int computerId, QWidget* parent = nullptr);

    // The session as the operator set it up; valid after the dialog closed with OK.
    const TSession& pending() const { return model_.pending(); }
    void tick();  // what the one-second timer does

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillTariffs();
    void chooseItem();
    void showModel();
    void tryAccept();
    TDateTime now() const;

    ZKServerCore& core_;
    CompStartModel model_;
    bool showing_ = false;
    MoneyTyping* typing_;

    QListWidget* lvTarifs_;
    QDateTimeEdit* dtpStart_;
    QDateTimeEdit* dtpStop_;
    QLineEdit* editMoney_;
    QTimeEdit* dtpTimeLength_;
    QPushButton* butHours_;
    QPushButton* butMinutes_;
    QMenu* popupHours_;
    QMenu* popupMinuts_;
    QLineEdit* editComputer_;
    QCheckBox* cbPostPay_;
    QComboBox* cmbClients_;
    QPushButton* butOk_;
    QPushButton* butCancel_;
    QTimer* timer_;
};

}  // namespace zk

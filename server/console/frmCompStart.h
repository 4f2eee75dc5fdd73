#pragma once

#include "TSession.h"

#include <QDialog>
#include <optional>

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
class ZKServerCore;

// Sells time on one free computer: by sum, by duration, as a packet, or post-paid.
class TformCompStart : public QDialog {
    Q_OBJECT
public:
    TformCompStart(ZKServerCore& core, TClub& club, int computerId, QWidget* parent = nullptr);

    // The session as the operator set it up; valid after the dialog closed with OK.
    const TSession& pending() const { return pending_; }
    void tick();  // what the one-second timer does

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillTariffs();
    void chooseItem();
    void recompute();
    void durationChosen(const QString& hoursAndMinutes);
    void tryAccept();
    bool computerTaken() const;
    double minimum() const;

    ZKServerCore& core_;
    TClub& club_;
    int computerId_;
    TSession pending_;
    // The pickers only show these: a format without a year cannot carry them back.
    TDateTime start_;
    TDateTime stop_;
    bool moneyIsInput_ = true;
    bool guard_ = false;
    MoneyTyping* typing_;
    struct SavedState {
        bool postPayEnabled;
        bool postPayTicked;
        bool moneyEnabled;
        QString money;
    };
    std::optional<SavedState> saved_;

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

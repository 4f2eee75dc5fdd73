#pragma once

#include <QDialog>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace zk {

class TClub;
class ZKServerCore;

// Ends the session on one computer: shows the running bill and the change to give or take.
class TformCompStop : public QDialog {
    Q_OBJECT
public:
    TformCompStop(ZKServerCore& core, TClub& club, int computerId, QWidget* parent = nullptr);

    void refresh();  // what the one-second timer does
    QString billText() const;
    QString resultText() const;
    QString actionText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void tryAccept();

    ZKServerCore& core_;
    TClub& club_;
    int computerId_;
    QLineEdit* editClient_;
    QLineEdit* editTarif_;
    QDateTimeEdit* dtpStart_;
    QDateTimeEdit* dtpStop_;
    QPlainTextEdit* memoBill_;
    QLabel* lblCompStopAction_;
    QLineEdit* editResult_;
    QPushButton* butOk_;
    QPushButton* butCancel_;
    QTimer* timer_;
};

}  // namespace zk

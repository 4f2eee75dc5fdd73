/*
 * Declares the manual print dialog. Callers construct it for one computer id, run it, and read
 * pages() after it closes with OK.
 */
#pragma once

#include "console/ManualPrintModel.h"

#include <QDialog>

class QLineEdit;
class QSpinBox;

namespace zk {

class SessionWatch;
class TClub;
class ZKServerCore;

// Records pages printed on one computer outside the printer scanner.
class TformCompManualPrint : public QDialog {
    Q_OBJECT
public:
    TformCompManualPrint(ZKServerCore& core, TClub& club, int computerId,
                         QWidget* parent = nullptr);
    // The page count the operator confirmed; it is meaningful once the dialog has been accepted.
    int pages() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPrice();

    ZKServerCore& core_;
    TClub& club_;
    int computerId_;
    // Holds the page count and prices it from the options.
    ManualPrintModel model_;
    QLineEdit* editComputer_;
    QSpinBox* sePages_;
    QLineEdit* editMoney_;
    SessionWatch* watch_;
};

}  // namespace zk

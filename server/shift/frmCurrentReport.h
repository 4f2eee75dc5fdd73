#pragma once

#include "shift/ShiftReportModel.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zk {

// The cashier's statement of the shift, and the close of the shift once he confirms the sum.
class TformCurrentReport : public QDialog {
    Q_OBJECT
public:
    TformCurrentReport(ZKServerCore& core, TClub& club, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void confirmChanged(bool confirmed);
    void closeShift();

    ZKServerCore& core_;
    ShiftReportModel model_;
    ShiftFigures shown_;
    QPlainTextEdit* memoResult_;
    QCheckBox* cbCloseShiftTerms_;
    QLabel* lblComment_;
    QPlainTextEdit* memoComment_;
    QPushButton* butCloseShift_;
};

}  // namespace zk

#pragma once

#include "printer/PrinterPageModel.h"
#include "settings/SettingsPage.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace zk {

class ZKServerCore;

// Printer control switched on or off, and the price of a printed page; both are stored at once.
class TframePrinter : public SettingsPage {
    Q_OBJECT
public:
    TframePrinter(ZKServerCore& core, QWidget* parent);

protected:
    void refresh() override;
    QStringList shownParts() const override;

private:
    ZKServerCore& core_;
    PrinterPageModel model_;
    QGroupBox* gbOptions_;
    QCheckBox* cbActive_;
    QLabel* lblCost_;
    QLineEdit* editCost_;
    QLabel* lblCurrency_;
    QPlainTextEdit* memoActiveInfo_;
};

}  // namespace zk

#pragma once

#include "settings/GoodsPageModel.h"
#include "settings/SettingsPage.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace zk {

class ZKServerCore;

// The goods and services the desk sells, with their prices; changes are in force at once.
class TframSideline : public SettingsPage {
    Q_OBJECT
public:
    TframSideline(ZKServerCore& core, QWidget* parent);

protected:
    void refresh() override;
    QStringList shownParts() const override;
    bool hasUnsavedEdits() const override;

private:
    void showList();
    void applyOffer();
    void chooseRow();
    // Runs a change with the edits emptied first; the list is shown again when it went in, and
    // after a refusal because the chosen goods changed meanwhile, with them chosen again.
    void change(const std::function<void(const QString& name, const QString& price)>& work);

    ZKServerCore& core_;
    GoodsPageModel model_;
    QTreeWidget* lvSideline_;
    QLabel* lblGoods_;
    QLabel* lblPrice_;
    QLineEdit* editGoods_;
    QLineEdit* editPrice_;
    QPushButton* butAdd_;
    QPushButton* butUpdate_;
    QPushButton* butDelete_;
};

}  // namespace zk

#pragma once

#include "settings/DiscountPageModel.h"
#include "settings/SettingsPage.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace zk {

class Messenger;
class ZKServerCore;

// The account system: its switches and top-up limits, stored as they change, the discount table
// and the way to the accounts themselves.
class TframClients : public SettingsPage {
    Q_OBJECT
public:
    TframClients(ZKServerCore& core, TAccountSystem& accounts, Messenger& messenger,
                 QWidget* parent);

protected:
    void refresh() override;
    QStringList shownParts() const override;
    bool hasUnsavedEdits() const override;

private:
    void buildLayout();
    void activeClicked(bool on);
    // Stores a switch or limit at once; the page shows what is in force afterwards, and what is
    // stored when the switch or limit changed meanwhile.
    void store(const std::function<void()>& change);
    void showTable();
    void chooseRow();
    void applyOffer();
    void discountEdited();
    void change(const std::function<QString()>& work);

    ZKServerCore& core_;
    TAccountSystem& accounts_;
    Messenger& messenger_;
    DiscountPageModel model_;
    bool filling_ = false;
    bool modified_ = false;
    QCheckBox* cbActive_;
    QCheckBox* cbAutoBlockComp_;
    QCheckBox* cbSecCodes_;
    QLineEdit* editMinAddedSumma_;
    QLineEdit* editWarningAddedSumma_;
    QTreeWidget* lvTable_;
    QLineEdit* editSumma_;
    QLineEdit* editDiscount_;
    QPushButton* butDiscountAdd_;
    QPushButton* butDiscountUpdate_;
    QPushButton* butDiscountDel_;
    QPushButton* butGoAccounts_;
};

}  // namespace zk

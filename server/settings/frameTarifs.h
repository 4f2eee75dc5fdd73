#pragma once

#include "settings/SettingsPage.h"
#include "settings/TariffEditorModel.h"

#include <array>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QTreeWidget;
class QWidget;

namespace zk {

class TariffWeekChart;
class ZKServerCore;

// The tariff editor: tariffs in their list order and the variants of the chosen one, each
// change stored at once, and what the chosen tariff sells shown by the pricing engine itself:
// as examples and as a chart of its week.
class TframTarifs : public SettingsPage {
    Q_OBJECT
public:
    TframTarifs(ZKServerCore& core, QWidget* parent);

protected:
    void refresh() override;
    QStringList shownParts() const override;
    bool hasUnsavedEdits() const override;

private:
    void buildTariffControls();
    void buildVariantControls();
    void showTariffs();
    void showVariants();
    void chooseTariff();
    void chooseVariant();
    void tariffRule();
    void variantRule();
    void packetRule();
    void conditionRule();
    // Shows the condition controls as the model decides for the packet and condition boxes.
    void showConditionControls(bool packetClicked);
    void showExample();
    void tariffChange(const std::function<void()>& change);
    // Runs a change that says whether it stored anything; the variants are shown again only then,
    // so that what the operator typed stays after a no.
    void variantChange(const std::function<bool()>& change);
    // After a change refused because the chosen tariff or variant changed meanwhile: the lists
    // as stored, with the same tariff and variant chosen again so that the fields show them.
    void showStored(int tariffId, int variantId);
    bool operatorAgrees(const QString& question) const;
    void showTariffButtons(const TariffEditorModel::Buttons& buttons);
    void showVariantButtons(const TariffEditorModel::Buttons& buttons);
    TariffEditorModel::TariffFields tariffFields() const;
    TariffEditorModel::VariantFields variantFields() const;
    int selectedTariff() const;
    int selectedVariant() const;

    ZKServerCore& core_;
    TariffEditorModel model_;
    bool fillingTariff_ = false;
    bool fillingVariant_ = false;
    bool edited_ = false;  // typed or ticked since the fields were filled

    QTreeWidget* lvTarifs_;
    QLineEdit* editTarifName_;
    QLineEdit* editRoundMoney_;
    QLineEdit* editRoundTime_;
    QCheckBox* cbInternet_;
    QCheckBox* cbCalcTraffic_;
    QPushButton* butMoveUp_;
    QPushButton* butTarifAdd_;
    QPushButton* butTarifUpdate_;
    QPushButton* butTarifDelete_;
    QWidget* variantArea_;
    QLabel* panelNoTariff_;
    QTreeWidget* lvVariants_;
    QLineEdit* editVariantsName_;
    QLineEdit* editVariantsCost_;
    QTimeEdit* dtpVariantsStart_;
    QTimeEdit* dtpVariantsStop_;
    std::array<QCheckBox*, 7> days_;
    QCheckBox* checkPacket_;
    QCheckBox* checkCondition_;
    QLineEdit* cbConditionType_;
    QSpinBox* seQuantityHours_;
    QLabel* lblConditionHours_;
    QPushButton* butVariantsAdd_;
    QPushButton* butVariantsUpdate_;
    QPushButton* butVariantsDelete_;
    QLabel* lblTariffWeek_;
    TariffWeekChart* chartTariffWeek_;
    QDateTimeEdit* dtpExample_;
    QLineEdit* editExampleMoney_;
    QLabel* lblExample_;
};

}  // namespace zk

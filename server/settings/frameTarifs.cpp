/*
 * Edits tariffs and the variants of the chosen tariff, and shows what the chosen tariff would
 * charge. TariffEditorModel holds the lists and decides which buttons and condition controls are
 * offered. The page fills its widgets from the model, reads them back through tariffFields and
 * variantFields, and sends every change through writeAsShown. fillingTariff_ and fillingVariant_
 * are set while code fills the widgets, so the change signals this fires are not taken as the
 * operator's edits; edited_ records those edits for hasUnsavedEdits. The variant area stays
 * covered by panelNoTariff_ until a tariff is chosen.
 */
#include "settings/frameTarifs.h"

#include "base/ValueText.h"
#include "base/zkcommon.h"
#include "club/SessionFigures.h"
#include "core/ChangeFollower.h"
#include "core/ServerUi.h"
#include "core/ShownWrite.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"
#include "settings/ReportList.h"
#include "settings/TariffWeekChart.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>

#include <cmath>

namespace zk {
namespace {

// A time of day as a fraction of a day, the form variant start and stop take in variantFields:
// 06:00 is 21600000 ms, giving 0.25.
double timeOfDay(const QTimeEdit* edit) {
    return edit->time().msecsSinceStartOfDay() / 86400000.0;
}

// The inverse of timeOfDay, rounded to whole milliseconds. The modulo keeps a fraction of 1.0 in
// range: 1.0 gives 86400000 % 86400000 = 0, shown as 00:00, and 0.5 gives 12:00.
QTime timeOf(double timeOfDay) {
    return QTime::fromMSecsSinceStartOfDay(int(std::llround(timeOfDay * 86400000.0)) % 86400000);
}

}  // namespace

// The variant editor's widgets are children of variantArea_, so the area and everything in it can
// be covered as one by panelNoTariff_.
TframTarifs::TframTarifs(ZKServerCore& core, QWidget* parent)
    : SettingsPage(kTariffsPage, parent),
      core_(core),
      model_(core.gateway()),
      lvTarifs_(reportList(this, "lvTarifs", 1)),
      editTarifName_(named(new QLineEdit(this), "editTarifName")),
      editRoundMoney_(named(new QLineEdit(this), "editRoundMoney")),
      editRoundTime_(named(new QLineEdit(this), "editRoundTime")),
      cbInternet_(named(new QCheckBox(this), "cbInternet")),
      cbCalcTraffic_(named(new QCheckBox(this), "cbCalcTraffic")),
      butMoveUp_(named<QPushButton>(this, "butMoveUp", QString())),
      butTarifAdd_(named<QPushButton>(this, "butTarifAdd", QString())),
      butTarifUpdate_(named<QPushButton>(this, "butTarifUpdate", QString())),
      butTarifDelete_(named<QPushButton>(this, "butTarifDelete", QString())),
      variantArea_(new QWidget(this)),
      panelNoTariff_(named(new QLabel(this), "panelNoTariff")),
      lvVariants_(reportList(variantArea_, "lvVariants", 7)),
      editVariantsName_(named(new QLineEdit(variantArea_), "editVariantsName")),
      editVariantsCost_(named(new QLineEdit(variantArea_), "editVariantsCost")),
      dtpVariantsStart_(named(new QTimeEdit(variantArea_), "dtpVariantsStart")),
      dtpVariantsStop_(named(new QTimeEdit(variantArea_), "dtpVariantsStop")),
      days_{named(new QCheckBox(variantArea_), "cbMonday"),
            named(new QCheckBox(variantArea_), "cbTuesday"),
            named(new QCheckBox(variantArea_), "cbWednesday"),
            named(new QCheckBox(variantArea_), "cbThursday"),
            named(new QCheckBox(variantArea_), "cbFriday"),
            named(new QCheckBox(variantArea_), "cbSaturday"),
            named(new QCheckBox(variantArea_), "cbSunday")},
      checkPacket_(named(new QCheckBox(variantArea_), "checkPacket")),
      checkCondition_(named(new QCheckBox(variantArea_), "checkCondition")),
      cbConditionType_(named(new QLineEdit(variantArea_), "cbConditionType")),
      seQuantityHours_(named(new QSpinBox(variantArea_), "seQuantityHours")),
      lblConditionHours_(named(new QLabel(variantArea_), "lblConditionHours")),
      butVariantsAdd_(named<QPushButton>(variantArea_, "butVariantsAdd", QString())),
      butVariantsUpdate_(named<QPushButton>(variantArea_, "butVariantsUpdate", QString())),
      butVariantsDelete_(named<QPushButton>(variantArea_, "butVariantsDelete", QString())),
      lblTariffWeek_(named(new QLabel(variantArea_), "lblTariffWeek")),
      chartTariffWeek_(new TariffWeekChart(variantArea_)),
      dtpExample_(named(new QDateTimeEdit(this), "dtpExample")),
      editExampleMoney_(named(new QLineEdit(QStringLiteral("100"), this), "editExampleMoney")),
      lblExample_(named(new QLabel(this), "lblExample")) {
    setObjectName(QStringLiteral("TframTarifs"));
    buildTariffControls();
    buildVariantControls();
}

void TframTarifs::buildTariffControls() {
    // Hidden from view, yet still ticked in chooseTariff and read back by tariffFields, so an
    // update of a chosen tariff passes its stored value back.
    cbCalcTraffic_->hide();
    auto* grid = new QGridLayout(this);
    grid->addWidget(lvTarifs_, 0, 0, 6, 1);
    grid->addWidget(named(new QLabel(this), "lblTarifName"), 0, 1);
    grid->addWidget(editTarifName_, 0, 2);
    grid->addWidget(named(new QLabel(this), "lblRoundMoney"), 1, 1);
    grid->addWidget(editRoundMoney_, 1, 2);
    grid->addWidget(named(new QLabel(this), "lblRoundT"), 2, 1);
    grid->addWidget(editRoundTime_, 2, 2);
    grid->addWidget(cbInternet_, 3, 1);
    grid->addWidget(cbCalcTraffic_, 3, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {butMoveUp_, butTarifAdd_, butTarifUpdate_, butTarifDelete_}) {
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 4, 1, 1, 2);
    grid->addWidget(named(new QLabel(this), "lblTarifsVariants"), 6, 0, 1, 3);
    grid->addWidget(variantArea_, 7, 0, 1, 3);
    // Same cell as variantArea_, so the panel lies over the variant editor. showTariffs raises it
    // and chooseTariff hides it.
    grid->addWidget(panelNoTariff_, 7, 0, 1, 3);
    grid->setRowStretch(7, 1);
    panelNoTariff_->setAlignment(Qt::AlignCenter);
    panelNoTariff_->setAutoFillBackground(true);
    auto* example = new QHBoxLayout;
    example->addWidget(dtpExample_);
    example->addWidget(editExampleMoney_);
    grid->addLayout(example, 8, 0, 1, 3);
    grid->addWidget(lblExample_, 9, 0, 1, 3);
    lblExample_->setWordWrap(true);
    // Only weekday and time are shown, so the date set below matters only for the weekday it falls
    // on.
    dtpExample_->setDisplayFormat(QStringLiteral("dddd HH:mm"));
    dtpExample_->setDateTime(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));

    // Only a click on a row chooses a tariff. The field edits and the Internet box all go to
    // tariffRule, which recomputes the buttons.
    connect(lvTarifs_, &QTreeWidget::itemClicked, this, &TframTarifs::chooseTariff);
    for (QLineEdit* edit : {editTarifName_, editRoundMoney_, editRoundTime_}) {
        connect(edit, &QLineEdit::textChanged, this, &TframTarifs::tariffRule);
    }
    connect(cbInternet_, &QCheckBox::toggled, this, &TframTarifs::tariffRule);
    // Add needs no row. Update, delete and move up do nothing until a row is selected.
    connect(butTarifAdd_, &QPushButton::clicked, this,
            [this] { tariffChange([this] { model_.addTariff(tariffFields()); }); });
    connect(butTarifUpdate_, &QPushButton::clicked, this, [this] {
        const int row = selectedTariff();
        if (row >= 0) {
            tariffChange([this, row] { model_.updateTariff(row, tariffFields()); });
        }
    });
    connect(butTarifDelete_, &QPushButton::clicked, this, [this] {
        const int row = selectedTariff();
        if (row >= 0) {
            tariffChange([this, row] { model_.deleteTariff(row); });
        }
    });
    connect(butMoveUp_, &QPushButton::clicked, this, [this] {
        const int row = selectedTariff();
        if (row >= 0) {
            tariffChange([this, row] { model_.moveUp(row); });
        }
    });
    // The example is recomputed on every change of its date, time or money.
    connect(dtpExample_, &QDateTimeEdit::dateTimeChanged, this, &TframTarifs::showExample);
    connect(editExampleMoney_, &QLineEdit::textChanged, this, &TframTarifs::showExample);
}

void TframTarifs::buildVariantControls() {
    for (QTimeEdit* t : {dtpVariantsStart_, dtpVariantsStop_}) {
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    }
    // A fixed, read-only sign shown in front of the condition amount.
    cbConditionType_->setText(QStringLiteral(">="));
    cbConditionType_->setReadOnly(true);
    cbConditionType_->setFrame(false);
    cbConditionType_->setMaximumWidth(30);
    // chooseVariant sets the spin box from a variant's conditionMinutes, and variantFields sends
    // its value as the last field.
    seQuantityHours_->setRange(1, 1380);
    seQuantityHours_->setValue(1);
    auto* grid = new QGridLayout(variantArea_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(lvVariants_, 0, 0, 1, 4);
    grid->addWidget(named(new QLabel(variantArea_), "lblVariantsName"), 1, 0);
    grid->addWidget(editVariantsName_, 1, 1);
    grid->addWidget(named(new QLabel(variantArea_), "lblVariantsCost"), 1, 2);
    grid->addWidget(editVariantsCost_, 1, 3);
    grid->addWidget(named(new QLabel(variantArea_), "lblStart"), 2, 0);
    grid->addWidget(dtpVariantsStart_, 2, 1);
    grid->addWidget(named(new QLabel(variantArea_), "lblStop"), 2, 2);
    grid->addWidget(dtpVariantsStop_, 2, 3);
    auto* dayRow = new QHBoxLayout;
    for (QCheckBox* d : days_) {
        dayRow->addWidget(d);
    }
    grid->addLayout(dayRow, 3, 0, 1, 4);
    grid->addWidget(checkPacket_, 4, 0);
    auto* condition = named(new QGroupBox(variantArea_), "gbCondition");
    auto* conditionRow = new QHBoxLayout(condition);
    conditionRow->addWidget(checkCondition_);
    conditionRow->addWidget(cbConditionType_);
    conditionRow->addWidget(seQuantityHours_);
    conditionRow->addWidget(lblConditionHours_);
    grid->addWidget(condition, 4, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {butVariantsAdd_, butVariantsUpdate_, butVariantsDelete_}) {
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 5, 0, 1, 4);
    grid->addWidget(lblTariffWeek_, 6, 0, 1, 4);
    grid->addWidget(chartTariffWeek_, 7, 0, 1, 4);
    lblTariffWeek_->setWordWrap(true);
    // The list and the chart take the height the page has to spare.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(7, 2);

    connect(lvVariants_, &QTreeWidget::itemClicked, this, &TframTarifs::chooseVariant);
    for (QLineEdit* edit : {editVariantsName_, editVariantsCost_}) {
        connect(edit, &QLineEdit::textChanged, this, &TframTarifs::variantRule);
    }
    for (QTimeEdit* t : {dtpVariantsStart_, dtpVariantsStop_}) {
        connect(t, &QTimeEdit::timeChanged, this, &TframTarifs::variantRule);
    }
    for (QCheckBox* d : days_) {
        connect(d, &QCheckBox::toggled, this, &TframTarifs::variantRule);
    }
    // Every variant field goes to variantRule. The packet and condition boxes instead go through
    // packetRule and conditionRule, which let the model settle the condition controls before
    // variantRule runs.
    connect(seQuantityHours_, &QSpinBox::valueChanged, this, &TframTarifs::variantRule);
    connect(checkPacket_, &QCheckBox::clicked, this, &TframTarifs::packetRule);
    connect(checkCondition_, &QCheckBox::clicked, this, &TframTarifs::conditionRule);
    // Passed with each variant change. operatorAgrees answers no when core_ has no ServerUi.
    const TariffEditorModel::Confirm confirm = [this](const QString& question) {
        return operatorAgrees(question);
    };
    connect(butVariantsAdd_, &QPushButton::clicked, this, [this, confirm] {
        variantChange([this, confirm] { return model_.addVariant(variantFields(), confirm); });
    });
    connect(butVariantsUpdate_, &QPushButton::clicked, this, [this, confirm] {
        const int row = selectedVariant();
        if (row >= 0) {
            variantChange([this, row, confirm] {
                return model_.updateVariant(row, variantFields(), confirm);
            });
        }
    });
    connect(butVariantsDelete_, &QPushButton::clicked, this, [this, confirm] {
        const int row = selectedVariant();
        if (row >= 0) {
            variantChange([this, row, confirm] { return model_.deleteVariant(row, confirm); });
        }
    });
}

void TframTarifs::refresh() {
    lvTarifs_->setHeaderLabels({Translate(QStringLiteral("Tarif"))});
    lvVariants_->setHeaderLabels(
        {Translate(QStringLiteral("Name")), Translate(QStringLiteral("From")),
         Translate(QStringLiteral("To")), Translate(QStringLiteral("Cost")), QString(),
         Translate(QStringLiteral("Condition")), Translate(QStringLiteral("DaysOfWeek"))});
    // Labels are found by the object names given through named(). Every name here must be a QLabel
    // child of this page, or findChild yields null.
    for (const auto& [name, key] : std::initializer_list<std::pair<const char*, const char*>>{
             {"lblTarifName", "Name"},
             {"lblRoundMoney", "lblRoundMoney"},
             {"lblRoundT", "lblRoundT"},
             {"lblTarifsVariants", "lblTarifsVariants"},
             {"lblVariantsName", "Name"},
             {"lblVariantsCost", "Cost"},
             {"lblStart", "From"},
             {"lblStop", "To"},
             {"lblConditionHours", "butMinutes"},
             {"lblTariffWeek", "lblTariffWeek"},
             {"panelNoTariff", "panelNoTariff"}}) {
        findChild<QLabel*>(QLatin1String(name))->setText(Translate(QLatin1String(key)));
    }
    for (const auto& [button, key] :
         std::initializer_list<std::pair<QAbstractButton*, const char*>>{
             {cbInternet_, "Internet"},
             {cbCalcTraffic_, "CalcTraffic"},
             {butMoveUp_, "butMoveUp"},
             {butTarifAdd_, "Add"},
             {butTarifUpdate_, "Update"},
             {butTarifDelete_, "Delete"},
             {checkPacket_, "checkPacket"},
             {checkCondition_, "Condition"},
             {butVariantsAdd_, "Add"},
             {butVariantsUpdate_, "Update"},
             {butVariantsDelete_, "Delete"}}) {
        button->setText(Translate(QLatin1String(key)));
    }
    // The boxes are in the order the constructor fills days_, starting with Monday, and
    // ShortDayName is passed 1 to 7.
    for (int d = 0; d < 7; ++d) {
        days_[d]->setText(ShortDayName(d + 1));
    }
    checkPacket_->setChecked(false);
    core_.guarded([this] { model_.rereadTariffs(); });
    showTariffs();
    // With fillingVariant_ clear, this runs as a packet click and ends in variantRule, which marks
    // edited_. The reset below keeps a freshly shown page from counting as edited.
    packetRule();
    edited_ = false;
    core_.guarded([this] {
        core_.showNoticeOnce(Action::fnBossOptions, store::kDontShowInputInTarifs,
                             "InputInTarifsOn");
    });
}

QStringList TframTarifs::shownParts() const {
    return {QLatin1String(changed::kTariffs)};
}

bool TframTarifs::hasUnsavedEdits() const {
    return edited_ || SettingsPage::hasUnsavedEdits();
}

void TframTarifs::tariffChange(const std::function<void()>& change) {
    // The chosen tariff's id is taken before the change, 0 when none is chosen. After a refusal,
    // showStored can then choose the same tariff again by id even if its row moved.
    const int tariff = model_.chosen() < 0 ? 0 : model_.tariffs()[model_.chosen()].id;
    if (writeAsShown(core_, change, [this, tariff] { showStored(tariff, 0); })) {
        // A change that went in leaves no tariff selected and the fields empty.
        showTariffs();
    }
}

void TframTarifs::variantChange(const std::function<bool()>& change) {
    // The ids are read before the change runs, while the selected rows still match model_'s lists.
    const int tariff = model_.chosen() < 0 ? 0 : model_.tariffs()[model_.chosen()].id;
    const int row = selectedVariant();
    const int variant = row < 0 ? 0 : model_.variants()[row].id;
    bool stored = false;
    if (writeAsShown(
            core_, [&] { stored = change(); }, [&] { showStored(tariff, variant); }) &&
        stored) {
        showVariants();
    }
}

void TframTarifs::showStored(int tariffId, int variantId) {
    // After the reread inside core_.guarded, the rows are found by id in the new lists rather than
    // by their old index.
    core_.guarded([this] { model_.rereadTariffs(); });
    showTariffs();
    chooseRowOf(lvTarifs_, rowOfId(model_.tariffs(), tariffId));
    chooseRowOf(lvVariants_, rowOfId(model_.variants(), variantId));
}

bool TframTarifs::operatorAgrees(const QString& question) const {
    ServerUi* ui = core_.ui();
    // Without a ServerUi the answer is no, so any question asked through confirm is then refused.
    return ui && ui->askYesNo(Translate("Warning"), question);
}

void TframTarifs::showTariffs() {
    // Set while the list and fields are cleared, so that their change signals do not reach
    // tariffRule and mark the page edited.
    fillingTariff_ = true;
    lvTarifs_->clear();
    for (const TTarif& t : model_.tariffs()) {
        new QTreeWidgetItem(lvTarifs_, {t.name});
    }
    // All tariff buttons are off until a row is chosen or a field is edited.
    showTariffButtons(TariffEditorModel::tariffButtons(false, false, false));
    for (QLineEdit* e : {editTarifName_, editRoundMoney_, editRoundTime_}) {
        e->clear();
    }
    cbInternet_->setChecked(false);
    cbCalcTraffic_->setChecked(false);
    panelNoTariff_->show();
    panelNoTariff_->raise();
    // The variant list is rebuilt from whatever model_.variants() holds, behind the raised panel.
    showVariants();
    fillingTariff_ = false;
    edited_ = false;
}

void TframTarifs::showVariants() {
    fillingVariant_ = true;
    lvVariants_->clear();
    editVariantsName_->clear();
    editVariantsCost_->clear();
    dtpVariantsStart_->setTime(QTime(0, 0));
    dtpVariantsStop_->setTime(QTime(0, 0));
    for (QCheckBox* d : days_) {
        d->setChecked(false);
    }
    checkPacket_->setChecked(false);
    checkCondition_->setChecked(false);
    // Called while fillingVariant_ is set, so packetClicked is false and the variantRule at its
    // end returns at once.
    packetRule();
    showVariantButtons(TariffEditorModel::variantButtons(false, false, false));
    const QVector<TTarifVariants>& variants = model_.variants();
    for (int i = 0; i < variants.size(); ++i) {
        const TTarifVariants& v = variants[i];
        auto* item = new QTreeWidgetItem(
            lvVariants_,
            {v.name, TariffEditorModel::clockText(v.start), TariffEditorModel::clockText(v.stop),
             moneyText(v.cost), TariffEditorModel::kindText(v), TariffEditorModel::conditionText(v),
             TariffEditorModel::daysText(v.daysOfWeek)});
        // The row's swatch is the variant's colour in the chart below.
        item->setData(0, Qt::DecorationRole, TariffWeekChart::colourOf(i));
    }
    // The week chart shows model_.week(), and showExample recomputes the text for the chosen
    // tariff.
    chartTariffWeek_->showWeek(model_.week());
    fillingVariant_ = false;
    edited_ = false;
    showExample();
}

int TframTarifs::selectedTariff() const {
    return selectedRowOf(lvTarifs_);
}

int TframTarifs::selectedVariant() const {
    return selectedRowOf(lvVariants_);
}

// Fills the tariff fields from the selected row, rereads that tariff's variants and uncovers the
// variant editor.
void TframTarifs::chooseTariff() {
    const int row = selectedTariff();
    if (row < 0) {
        return;
    }
    fillingTariff_ = true;
    // The same selected flag that tariffRule passes, with no edit yet.
    showTariffButtons(TariffEditorModel::tariffButtons(true, false, false));
    const TTarif& t = model_.tariffs()[row];
    editTarifName_->setText(t.name);
    // Shown through FormatProcMoney and read back as text by tariffFields.
    editRoundMoney_->setText(FormatProcMoney(t.roundmoney));
    editRoundTime_->setText(QString::number(t.roundtime));
    cbInternet_->setChecked(t.internet == 1);
    cbCalcTraffic_->setChecked(t.calctraffic == 1);
    // model_.variants() must hold this row's variants before showVariants lists them.
    core_.guarded([this, row] { model_.rereadVariants(row); });
    showVariants();
    fillingTariff_ = false;
    edited_ = false;
    panelNoTariff_->hide();
}

void TframTarifs::chooseVariant() {
    const int row = selectedVariant();
    if (row < 0) {
        return;
    }
    fillingVariant_ = true;
    const TTarifVariants& v = model_.variants()[row];
    // One tick per weekday, taken from the daysOfWeek text and written into days_ in the same
    // order variantFields reads them back.
    const TariffEditorModel::WeekTicks ticks = TariffEditorModel::ticksOf(v.daysOfWeek);
    for (int d = 0; d < int(ticks.size()); ++d) {
        days_[d]->setChecked(ticks[d]);
    }
    editVariantsName_->setText(v.name);
    editVariantsCost_->setText(moneyText(v.cost));
    dtpVariantsStart_->setTime(timeOf(v.start));
    dtpVariantsStop_->setTime(timeOf(v.stop));
    checkPacket_->setChecked(v.ispacket);
    checkCondition_->setChecked(v.hasCondition);
    // Without a condition, the spin box keeps its last value rather than being reset.
    if (v.hasCondition) {
        seQuantityHours_->setValue(v.conditionMinutes);
    }
    // Still filling, so the condition controls follow the ticked boxes without counting as an
    // edit.
    packetRule();
    showVariantButtons(TariffEditorModel::variantButtons(true, false, false));
    fillingVariant_ = false;
    edited_ = false;
}

void TframTarifs::tariffRule() {
    // Filling code changes the fields too; only changes made outside it are the operator's edits.
    if (fillingTariff_) {
        return;
    }
    edited_ = true;
    // Update and delete need a selected row. Add follows tariffAddOffered for the typed fields and
    // the current tariff list.
    showTariffButtons(TariffEditorModel::tariffButtons(
        selectedTariff() >= 0, true,
        TariffEditorModel::tariffAddOffered(tariffFields(), model_.tariffs())));
}

void TframTarifs::variantRule() {
    if (fillingVariant_) {
        return;
    }
    edited_ = true;
    showVariantButtons(TariffEditorModel::variantButtons(
        selectedVariant() >= 0, true, model_.variantAddOffered(variantFields())));
}

void TframTarifs::packetRule() {
    // True for the operator's click on the packet box and when refresh calls it. It is false when
    // filling code calls it, because fillingVariant_ is then set.
    showConditionControls(!fillingVariant_);
}

void TframTarifs::conditionRule() {
    // A click on the condition box is never treated as a packet click.
    showConditionControls(false);
}

void TframTarifs::showConditionControls(bool packetClicked) {
    const TariffEditorModel::ConditionControls c = TariffEditorModel::conditionControls(
        checkPacket_->isChecked(), checkCondition_->isChecked(), packetClicked);
    checkCondition_->setEnabled(c.boxEnabled);
    // The tick shown comes from the model's decision, not straight from the click.
    checkCondition_->setChecked(c.ticked);
    cbConditionType_->setEnabled(c.detailsEnabled);
    seQuantityHours_->setEnabled(c.detailsEnabled);
    lblConditionHours_->setEnabled(c.detailsEnabled);
    // The buttons are recomputed for the new condition state; while filling, variantRule returns
    // at once.
    variantRule();
}

void TframTarifs::showExample() {
    // model_.chosen() indexes tariffs(); a negative value means no tariff is chosen and leaves the
    // example empty.
    if (model_.chosen() < 0) {
        lblExample_->clear();
        return;
    }
    const TDateTime from = TDateTime::fromQDateTime(dtpExample_->dateTime());
    // Computed for the chosen tariff with the core's options, from the picked weekday and time and
    // the typed money, one line per entry.
    lblExample_->setText(TariffEditorModel::example(model_.tariffs()[model_.chosen()],
                                                    core_.options(), from,
                                                    ParseMoney(editExampleMoney_->text()))
                             .join(u'\n'));
}

void TframTarifs::showTariffButtons(const TariffEditorModel::Buttons& b) {
    butTarifAdd_->setEnabled(b.add);
    butTarifUpdate_->setEnabled(b.update);
    butTarifDelete_->setEnabled(b.remove);
    butMoveUp_->setEnabled(b.moveUp);
}

void TframTarifs::showVariantButtons(const TariffEditorModel::Buttons& b) {
    butVariantsAdd_->setEnabled(b.add);
    butVariantsUpdate_->setEnabled(b.update);
    butVariantsDelete_->setEnabled(b.remove);
}

TariffEditorModel::TariffFields TframTarifs::tariffFields() const {
    // The brace order must match TariffFields. Round time is passed before round money, the
    // reverse of their rows on the page.
    return {editTarifName_->text(), cbInternet_->isChecked(), cbCalcTraffic_->isChecked(),
            editRoundTime_->text(), editRoundMoney_->text()};
}

TariffEditorModel::VariantFields TframTarifs::variantFields() const {
    // Value-initialised, so every tick starts false before the boxes are read.
    TariffEditorModel::WeekTicks ticks{};
    for (int d = 0; d < int(ticks.size()); ++d) {
        ticks[d] = days_[d]->isChecked();
    }
    const QString days = TariffEditorModel::daysOf(ticks);
    // Times go out as fractions of a day through timeOfDay, the cost as typed text, and the spin
    // box value last.
    return {editVariantsName_->text(),
            timeOfDay(dtpVariantsStart_),
            timeOfDay(dtpVariantsStop_),
            editVariantsCost_->text(),
            days,
            checkPacket_->isChecked(),
            checkCondition_->isChecked(),
            seQuantityHours_->value()};
}

}  // namespace zk

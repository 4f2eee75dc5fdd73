/*
 * The period report dialog's window code. It lays out the period pickers, the interval presets and
 * the filters, and fills the operator list from the database for the chosen period, refilling it
 * whenever a picker changes. On OK it checks the choice with MainReportModel and runs the model's
 * job in a ReportRun. While the run goes, the inputs are disabled and progress shows, and Stop,
 * Escape or close cancel it. reportEnded then opens the page or shows why it failed; a cancel ends
 * quietly.
 */
#include "reports/frmMainReport.h"

#include "core/Messenger.h"
#include "core/ZKServerCore.h"
#include "lang/DialogParts.h"
#include "lang/ZKlangutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QTimeEdit>
#include <QUrl>

namespace zk {
namespace {

// Only a manager's dialog reads the shift closes; for anyone else the model gets an empty list.
QVector<ShiftClose> shiftCloses(ZKServerCore& core) {
    QVector<ShiftClose> closes;
    if (core.isManager()) {
        core.guarded([&] { closes = MainReportModel::readCloses(core.gateway()); });
    }
    return closes;
}

}  // namespace

TformMainReport::TformMainReport(ZKServerCore& core, Messenger& messenger, QWidget* parent)
    : QDialog(parent),
      core_(core),
      messenger_(messenger),
      model_(core.isManager(), shiftCloses(core)),
      dtpStart_(named(new QDateEdit(this), "dtpStart")),
      dtpStartTime_(named(new QTimeEdit(this), "dtpStartTime")),
      dtpEnd_(named(new QDateEdit(this), "dtpEnd")),
      dtpEndTime_(named(new QTimeEdit(this), "dtpEndTime")),
      cbInterval_(named(new QComboBox(this), "cbInterval")),
      cboOperators_(named(new QComboBox(this), "cboOperators")),
      cboComputers_(named(new QComboBox(this), "cboComputers")),
      cbDetailInfo_(named(new QCheckBox(this), "cbDetailInfo")),
      progress_(named(new QProgressBar(this), "progress")),
      butStop_(named<QPushButton>(this, "butStopReport", QString())) {
    setObjectName(QStringLiteral("formMainReport"));
    // The pickers start at the server's clock, not the desk's, with both ends at the same instant,
    // until a preset period replaces them below.
    const QDateTime now = core_.serverClock().RealServerNow().toQDateTime();
    for (QDateEdit* date : {dtpStart_, dtpEnd_}) {
        date->setDisplayFormat(QStringLiteral("d MMM yyyy"));
        date->setCalendarPopup(true);
        date->setDate(now.date());
    }
    for (QTimeEdit* time : {dtpStartTime_, dtpEndTime_}) {
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        time->setTime(now.time());
    }
    cbDetailInfo_->setChecked(true);
    progress_->setVisible(false);
    butStop_->setVisible(false);

    auto* period = named(new QGroupBox(this), "lblInterval");
    auto* periodForm = new QFormLayout(period);
    periodForm->addRow(named(new QLabel(this), "lblIntervalType"), cbInterval_);
    for (const auto& [label, date, time] : {std::tuple{"lblStartDate", dtpStart_, dtpStartTime_},
                                            std::tuple{"lblEndDate", dtpEnd_, dtpEndTime_}}) {
        auto* row = new QHBoxLayout;
        row->addWidget(date);
        row->addWidget(time);
        periodForm->addRow(named(new QLabel(this), label), row);
    }
    auto* filter = named(new QGroupBox(this), "lblFilter");
    auto* filterForm = new QFormLayout(filter);
    filterForm->addRow(named(new QLabel(this), "lblOperators"), cboOperators_);
    filterForm->addRow(named(new QLabel(this), "lblComputers"), cboComputers_);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(progress_, 1);
    progressRow->addWidget(butStop_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(period);
    layout->addWidget(filter);
    layout->addWidget(cbDetailInfo_);
    layout->addLayout(progressRow);
    layout->addLayout(okCancelRow(this, &butOk_, &butCancel_));

    cbInterval_->addItems(model_.intervalLabels());
    loadOperators();
    loadComputers();
    applyInterval(0);

    // activated fires only on the user's choice, so filling the list above applies no preset.
    connect(cbInterval_, &QComboBox::activated, this, &TformMainReport::applyInterval);
    for (QDateEdit* date : {dtpStart_, dtpEnd_}) {
        // Every date or time change refills the operator list for the new period.
        connect(date, &QDateEdit::dateChanged, this, &TformMainReport::loadOperators);
    }
    for (QTimeEdit* time : {dtpStartTime_, dtpEndTime_}) {
        connect(time, &QTimeEdit::timeChanged, this, &TformMainReport::loadOperators);
    }
    connect(butOk_, &QPushButton::clicked, this, &TformMainReport::makeReport);
    connect(butStop_, &QPushButton::clicked, this, [this] {
        if (run_) {
            run_->cancel();
        }
    });
}

TformMainReport::~TformMainReport() = default;

void TformMainReport::showEvent(QShowEvent* event) {
    // Each time the dialog is shown, its result starts as Rejected and its texts are read again in
    // the current language.
    setResult(QDialog::Rejected);
    setWindowTitle(Translate("formMainReportCaption"));
    translateByName(this);
    butStop_->setText(Translate("butStopReport"));
    cbDetailInfo_->setText(Translate("cbDetailInfo"));
    QDialog::showEvent(event);
}

void TformMainReport::reject() {
    // While a report runs, reject only asks the job to stop; the dialog closes only after
    // reportEnded.
    if (isMakingReport()) {
        run_->cancel();
        return;
    }
    QDialog::reject();
}

void TformMainReport::applyInterval(int interval) {
    const auto period =
        model_.intervalPeriod(interval, core_.serverClock().RealServerNow().toQDateTime());
    // An interval that gives no period leaves the pickers as they are.
    if (!period) {
        return;
    }
    // Setting the pickers leaves the operator list as it is.
    const QSignalBlocker blockers[] = {QSignalBlocker(dtpStart_), QSignalBlocker(dtpStartTime_),
                                       QSignalBlocker(dtpEnd_), QSignalBlocker(dtpEndTime_)};
    dtpStart_->setDate(period->first.date());
    dtpStartTime_->setTime(period->first.time());
    dtpEnd_->setDate(period->second.date());
    dtpEndTime_->setTime(period->second.time());
}

void TformMainReport::loadOperators() {
    const ReportChoice chosen = choice();
    // After clearing, the first entry added, all operators, becomes the current one.
    cboOperators_->clear();
    cboOperators_->addItem(Translate("AllOperators"));
    // A reversed period keeps only the all-operators entry and reads nothing from the database.
    if (chosen.end < chosen.begin) {
        return;
    }
    core_.guarded([&] {
        cboOperators_->addItems(
            MainReportModel::readOperators(core_.gateway(), chosen.begin, chosen.end));
    });
}

void TformMainReport::loadComputers() {
    cboComputers_->clear();
    cboComputers_->addItem(Translate("AllComputers"));
    core_.guarded(
        [&] { cboComputers_->addItems(MainReportModel::readComputers(core_.gateway())); });
}

ReportChoice TformMainReport::choice() const {
    // Joins each date picker with its time picker; index 0 of each list is the "all" entry added
    // first.
    return {QDateTime(dtpStart_->date(), dtpStartTime_->time()),
            QDateTime(dtpEnd_->date(), dtpEndTime_->time()),
            cboOperators_->currentIndex(),
            cboOperators_->currentText(),
            cboComputers_->currentIndex(),
            cboComputers_->currentText(),
            cbDetailInfo_->isChecked()};
}

void TformMainReport::makeReport() {
    const ReportChoice chosen = choice();
    if (const QString problem = model_.problem(chosen); !problem.isEmpty()) {
        messenger_.showError(Translate("formMainReportCaption"), problem);
        return;
    }
    const bool started = core_.guarded([&] {
        run_ = std::make_unique<ReportRun>(model_.job(core_.gateway(), chosen,
                                                      core_.options().ReportTimeoutSeconds * 1000,
                                                      QLocale::system()));
    });
    // Nothing starts when guarded reports false.
    if (!started) {
        return;
    }
    // Progress counts sections, from zero up to the run's section count; each progressed signal
    // sets how many are done.
    progress_->setRange(0, run_->sectionCount());
    progress_->setValue(0);
    connect(run_.get(), &ReportRun::progressed, progress_, &QProgressBar::setValue);
    connect(run_.get(), &ReportRun::ended, this, &TformMainReport::reportEnded);
    // The connections are made before start, so no signal of the run is missed.
    setMaking(true);
    run_->start();
}

void TformMainReport::reportEnded() {
    setMaking(false);
    // The page path and the failure are copied first, because run_ is empty once it is released.
    const QString page = run_->files().page;
    const std::exception_ptr failure = run_->failure();
    // The run is still inside the signal that brought us here.
    run_.release()->deleteLater();
    if (!failure) {
        messenger_.openUrl(QUrl::fromLocalFile(page));
        // The dialog closes with OK only on success; after any failure it stays, with its inputs
        // enabled again.
        accept();
        return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const ReportCancelled&) {
    } catch (const ReportError& error) {
        messenger_.showError(Translate("formMainReportCaption"),
                             Translate("MainReportNotWritten") + u'\n' + error.message());
    } catch (const std::exception& error) {
        core_.showFailure(error);
    }
}

void TformMainReport::setMaking(bool making) {
    // butCancel_ is not in this list, so it stays enabled while the report runs.
    for (QWidget* control : std::initializer_list<QWidget*>{dtpStart_, dtpStartTime_, dtpEnd_,
                                                            dtpEndTime_, cbInterval_, cboOperators_,
                                                            cboComputers_, cbDetailInfo_, butOk_}) {
        control->setEnabled(!making);
    }
    progress_->setVisible(making);
    butStop_->setVisible(making);
}

}  // namespace zk

#pragma once

#include "reports/MainReportModel.h"
#include "reports/ReportRun.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QTimeEdit;

namespace zk {

class Messenger;
class ZKServerCore;

// The period report dialog: the period (directly or from a preset interval), the operator and
// computer filters and whether to include the details. OK makes the report off the window's
// thread with its progress and a button that stops it, opens the page in the browser and closes
// with OK; what fails is shown, and the dialog stays.
class TformMainReport : public QDialog {
    Q_OBJECT
public:
    TformMainReport(ZKServerCore& core, Messenger& messenger, QWidget* parent = nullptr);
    ~TformMainReport() override;

    bool isMakingReport() const { return run_ && run_->running(); }
    // While a report is being made, Escape and the close button stop it instead.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyInterval(int interval);
    void loadOperators();
    void loadComputers();
    ReportChoice choice() const;
    void makeReport();
    void reportEnded();
    void setMaking(bool making);

    ZKServerCore& core_;
    Messenger& messenger_;
    MainReportModel model_;
    QDateEdit* dtpStart_;
    QTimeEdit* dtpStartTime_;
    QDateEdit* dtpEnd_;
    QTimeEdit* dtpEndTime_;
    QComboBox* cbInterval_;
    QComboBox* cboOperators_;
    QComboBox* cboComputers_;
    QCheckBox* cbDetailInfo_;
    QProgressBar* progress_;
    QPushButton* butStop_;
    QPushButton* butOk_ = nullptr;
    QPushButton* butCancel_ = nullptr;
    std::unique_ptr<ReportRun> run_;
};

}  // namespace zk

/*
 * Declares the traffic settings page. It has a switch for traffic control with an info memo and a
 * list of TCP mappings, edited through listen-port, mapped-IP and mapped-port fields with add and
 * delete buttons. It also has a traffic price set through a unit combo and a price field. The page
 * keeps the core by reference and owns its TrafficPageModel, and the widget pointers are the
 * controls it lays out.
 */
#pragma once

#include "settings/SettingsPage.h"
#include "settings/TrafficPageModel.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace zk {

class ZKServerCore;

// Traffic control's switch, the mappings the relay listens on and the price of traffic.
class TframeTraffic : public SettingsPage {
    Q_OBJECT
public:
    TframeTraffic(ZKServerCore& core, QWidget* parent);

protected:
    void refresh() override;
    QStringList shownParts() const override;
    bool hasUnsavedEdits() const override;

private:
    void showList();
    void applyOffer();

    ZKServerCore& core_;
    TrafficPageModel model_;
    QCheckBox* cbActive_;
    QPlainTextEdit* memoActiveInfo_;
    QGroupBox* gbTCPMappings_;
    QLabel* lblReadyMappings_;
    QTreeWidget* lvMappings_;
    QLineEdit* editListenPort_;
    QLineEdit* editMappedIP_;
    QLineEdit* editMappedPort_;
    QPushButton* butAddMapping_;
    QPushButton* butDeleteMapping_;
    QGroupBox* gbTrafPrice_;
    QLabel* lblBytInMB_;
    QComboBox* cbVarMB_;
    QLabel* lbl1MBPrice_;
    QLineEdit* editMBPrice_;
    QLabel* lblMoney_;
};

}  // namespace zk

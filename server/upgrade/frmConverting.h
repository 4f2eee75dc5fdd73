#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace zk {

class ZKServerCore;

// Tells whether the database of another version can be converted, converts it when a step
// exists, and then ends the program so that it starts again on the converted database.
class TformConverting : public QDialog {
    Q_OBJECT
public:
    TformConverting(ZKServerCore& core, QString foundVersion, QWidget* parent = nullptr);

    // Waits this long before the exit; tests shorten it.
    void setRestartDelayMs(int ms) { restartDelayMs_ = ms; }
    QString infoText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();

    ZKServerCore& core_;
    QString found_;
    QPlainTextEdit* memoInfo_;
    QPushButton* butStart_;
    QPushButton* butCancel_;
    int restartDelayMs_ = 5000;
};

}  // namespace zk

#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zk {

// The server's own message box: a translated heading, the text, and on request a
// do-not-show-again box whose state the caller reads afterwards. One instance lives for the run.
class TformZKMessageBox : public QDialog {
    Q_OBJECT
public:
    explicit TformZKMessageBox(QWidget* parent = nullptr);

    void SetDontShowAgain(bool offer) { offerDontShowAgain_ = offer; }
    void setText(const QString& text);
    QString text() const;
    bool dontShowAgainTicked() const;
    // The logon error centres the box on the screen for one showing.
    void setCentredOnScreen(bool onScreen) { centredOnScreen_ = onScreen; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* lblReadThis_;
    QPlainTextEdit* memoInfo_;
    QCheckBox* cbNotShowAgain_;
    QPushButton* butOk_;
    bool offerDontShowAgain_ = false;
    bool centredOnScreen_ = false;
};

}  // namespace zk

#pragma once

#include <QDialog>

namespace zk {

// The window for text messages between the desk and the club computers. It holds its controls
// only; Escape closes it.
class TformMail : public QDialog {
    Q_OBJECT
public:
    explicit TformMail(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace zk

#pragma once

#include <QDialog>

class QLineEdit;

namespace zk {

// Asks for the reason of a long repair.
class TformRemontLong : public QDialog {
    Q_OBJECT
public:
    TformRemontLong(const QString& computerName, QWidget* parent = nullptr);
    QString reason() const;

private:
    QLineEdit* editRemontReason_;
};

}  // namespace zk

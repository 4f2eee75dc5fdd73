#pragma once

#include <QDialog>

namespace zk {

// The program's version, shown from the Help menu.
class TformAbout : public QDialog {
    Q_OBJECT
public:
    explicit TformAbout(QWidget* parent = nullptr);
};

}  // namespace zk

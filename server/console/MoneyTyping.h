#pragma once

#include <QObject>
#include <functional>

class QLineEdit;

namespace zk {

// Keeps a money field readable as the operator types: "," becomes ".", every occurrence of the
// first stray character goes, a leading "." gets its "0", and a second "." is refused (the last
// accepted text comes back).
class MoneyTyping : public QObject {
    Q_OBJECT
public:
    MoneyTyping(QLineEdit* edit, std::function<void()> edited);
    void reset();

private:
    void clean();

    QLineEdit* edit_;
    std::function<void()> edited_;
    QString accepted_;
    int acceptedCaret_ = 0;
};

}  // namespace zk

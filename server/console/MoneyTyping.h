#pragma once

#include "console/MoneyTypingRule.h"

#include <QObject>
#include <functional>

class QLineEdit;

namespace zk {

// Applies the money-typing rule to a line edit as the operator types.
class MoneyTyping : public QObject {
    Q_OBJECT
public:
    MoneyTyping(QLineEdit* edit, std::function<void()> edited);
    void reset();

private:
    void clean();

    QLineEdit* edit_;
    std::function<void()> edited_;
    TypedMoney accepted_;
};

}  // namespace zk

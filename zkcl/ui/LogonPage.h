#pragma once

#include "core/ClientView.h"
#include "ui/ClientTexts.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zk::cl {

// The customer's logon form: account number or name, password and, when the club asks, one of
// the account's security codes. The password leaves the form with the request and is not kept.
class LogonPage : public QWidget {
    Q_OBJECT
public:
    LogonPage(const ClientTexts& texts, QWidget* parent = nullptr);

    void render(const ClientView& view);
    // Empties the form for the next customer and puts the cursor into the first field.
    void begin();

Q_SIGNALS:
    void logOn(const QString& nameOrNumber, const QString& password, const QString& code);
    void cancel();

private:
    void submit();

    const ClientTexts& texts_;
    QLabel* lblCode_;
    QLineEdit* edLogin_;
    QLineEdit* edPassword_;
    QLineEdit* edCode_;
    QLabel* lblFailure_;
    QPushButton* butLogon_;
};

}  // namespace zk::cl

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace zk::cl {

class ClientEngine;

// The bill of the last post-paid session, kept in a file of the client's state folder for as
// long as the lock window shows it, so that a client started anew meanwhile (the X server ends
// with the customer's session) shows it again until the next session starts.
class KeptBill : public QObject {
    Q_OBJECT
public:
    // Shows the bill kept in `path`, if any, on the engine's lock window, and keeps the file in
    // step with what the window shows from now on; it is replaced whole or not at all.
    KeptBill(QString path, ClientEngine& engine, QObject* parent = nullptr);

private:
    void follow();

    QString path_;
    ClientEngine& engine_;
    QStringList kept_;
};

}  // namespace zk::cl

#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace zk::cl::test {

// A D-Bus daemon of the test's own, where stand-ins for the system's services take their names.
// Stopped with the object.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the bus runs.
    QString error() const { return error_; }
    QString address() const { return address_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QString error_;
};

}  // namespace zk::cl::test

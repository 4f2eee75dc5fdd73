/*
 * Stands in for the client's computer in tests. The info queries return fixed strings, and each
 * action appends one line such as "kill NAME" or "quit 2" to acts instead of touching the machine.
 * A test then compares acts with the expected list.
 */
#pragma once

#include "core/ClientSystem.h"

#include <QStringList>

namespace zk::cl::test {

// Records what the engine asks of the computer, in order, as "act argument".
class FakeSystem : public ClientSystem {
public:
    // Starts empty and is never cleared here, so it holds every action since the object was made.
    QStringList acts;

    QString extendedInfo() override { return QStringLiteral("Debian 12/3.7.2103.0/1 GB/2 GB"); }
    QString hardwareList() override { return QStringLiteral("CPU=Test;"); }
    QString tasksList() override { return QStringLiteral("\\usr\\bin\\game"); }
    void killTask(const QString& name) override { acts << QStringLiteral("kill ") + name; }
    void reboot() override { acts << QStringLiteral("reboot"); }
    void powerOff() override { acts << QStringLiteral("poweroff"); }
    void endSession() override { acts << QStringLiteral("end session"); }
    void setClock(const QDateTime& t) override {
        acts << QStringLiteral("clock ") + t.toString(Qt::ISODate);
    }
    void playSound(const QString& name) override { acts << QStringLiteral("sound ") + name; }
    void uninstall() override { acts << QStringLiteral("uninstall"); }
    void quit(int code) override { acts << QStringLiteral("quit %1").arg(code); }
};

}  // namespace zk::cl::test

#pragma once

#include "system/SystemRoots.h"

#include <QString>
#include <QStringList>

namespace zk::cl {

// The values of the client's three reports about its computer, read from the system as the
// server asks for them, each shaped so that the server reads back exactly what was meant: no
// field holds the server's separator, and a report too long for the server is cut at a whole
// entry, never inside one.
class SystemReport {
public:
    explicit SystemReport(SystemRoots roots = {});

    // The value of "RetGetextendedinfo": the system's name and version, the client's version and
    // the free space of the first two of `diskPaths` (the server has places for two disks),
    // separated by "/". A path whose free space cannot be read shows "?".
    QString extendedInfo(const QString& clientVersion, const QStringList& diskPaths) const;
    // The value of "RetGetHardware": "Name=value;" for every item of scanHardware.
    QString hardwareList() const;
    // The value of "RetTasksList": the executables of the running processes, each once, sorted,
    // with "\" for "/" in their paths, separated by "/". When the full paths do not fit into what
    // the server reads, the file names alone are sent.
    QString tasksList() const;

private:
    SystemRoots roots_;
};

}  // namespace zk::cl

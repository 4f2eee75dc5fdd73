#pragma once

#include "zkgate/GateAgent.h"

#include <QString>

namespace zk {

// Everything the agent takes from its settings file, read and checked once, so that the service
// and "zkgate --check" refuse the same files for the same reasons.
struct GateConfig {
    GateSettings settings;
    QString table;
    QString set;
    QString nft;
    int leaseSeconds = 0;

    // The settings in `path`, or nothing with the reason in `problem`: a missing or unreadable
    // file, a server or listen address that is no IP address, a port out of range, a key that is
    // no club key or in a file others may read, an nft that is no program.
    static std::optional<GateConfig> read(const QString& path, QString* problem);
};

}  // namespace zk

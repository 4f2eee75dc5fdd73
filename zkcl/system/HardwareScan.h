#pragma once

#include "system/SystemRoots.h"

#include <QList>
#include <QString>

namespace zk::cl {

struct HardwareItem {
    QString name;
    QString value;
};

// The computer's hardware as the server keeps its inventory: the board and the system, the CPU,
// the memory, the fixed disks and the network cards, in that order. The server records every
// difference from the last report as a change, so names and values depend only on the hardware:
// disks are numbered in the order of their descriptions, not of the kernel's device names, which
// may swap between boots; memory is counted in whole GB (MB below one GB), so that a kernel update
// that reserves a little more does not read as a replaced module; devices that come and go (virtual
// network links, removable media) are left out. Items whose value cannot be read are left out as
// well, never reported empty.
QList<HardwareItem> scanHardware(const SystemRoots& roots);

}  // namespace zk::cl
